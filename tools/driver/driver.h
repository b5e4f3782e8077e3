// The scripted driver: script commands, the headless window's input queue and its services.
//
// How the pieces meet: DriverMain (driver_entry.cpp) reads and parses the script, then runs the
// runtime (RuntimeMain) with the headless window layer (window_headless.cpp), which starts the
// script thread from HeadlessWindowRun and then presents each new frame on the main thread as
// it is published, taking the key and close events that the script posts through a single-producer
// queue, and serving snapshot requests. The screen text is read by the frame builder's page
// observer, where the displayed page stands still. Dialogs (HeadlessMessageBox) wait for the
// script's answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/code_page.h"

namespace runtime {
struct ScreenImage;
}
using runtime::ScreenImage;

// A program's entry under the driver: reads the options (--timeout SECONDS, --latency) and the
// script named on the command line, then runs mainRoutine on the runtime with the headless
// window. Returns the process exit code (2 for a bad command line or script).
int DriverMain(int argc, char** argv, void (*mainRoutine)());

// ---- The headless window layer -------------------------------------------------------------

// Presents frames on the calling (main) thread as they are published and feeds the script's
// events to the runtime; starts the script thread. Does not return in practice.
void HeadlessWindowRun(int argc, char** argv);
// The error dialog and critical-error box: waits for the script's answer.
int HeadlessMessageBox(const char* text, const char* caption, uint32_t style);

// ---- Script ------------------------------------------------------------------------------

enum class DriverCommandKind {
  Type,
  Queue,
  Press,
  Expect,
  Screen,
  Snapshot,
  Dialog,
  Await,
  Answer,
  Close,
  Sleep,
  Exit,
};

// One key step of a `press` or `type`: the window events that make it.
struct DriverKey {
  std::string name;       // as written, for messages
  int32_t modifiers = 0;  // KeyModifier* bits held around the key
  int32_t kind = 0;       // 0 character, 1 special (GLUT number), 2 window hook code
  int32_t code = 0;       // byte, GLUT special number or hook KeyCode
};

struct DriverCommand {
  DriverCommandKind kind = DriverCommandKind::Exit;
  int32_t line = 0;                       // script line, for messages
  std::string text;                       // TEXT / FILE / WORD argument
  int64_t number = 0;                     // sleep milliseconds
  std::vector<DriverKey> keys;            // type, queue, press
  std::vector<std::string> alternatives;  // await
};

struct DriverScript {
  std::vector<DriverCommand> commands;
};

// Parses a script; false with a message on a line that cannot be understood.
bool ParseDriverScript(const std::string& text, DriverScript* script, std::string* error);
// Parses one line of a script (lineNumber for messages); isCommand is false for an empty or
// comment line. False with a message when the line cannot be understood.
bool ParseDriverLine(const std::string& text, int32_t lineNumber, DriverCommand* command,
                     bool* isCommand, std::string* error);
// Parses one key name of `press` (Enter, F1, ctrl+a, ...); false when unknown.
bool ParseDriverKey(const std::string& name, DriverKey* key);

// Options set by driver_main before the runtime starts.
struct DriverOptions {
  int64_t timeoutMs = 10000;   // bound of every wait
  std::string startFolder;     // current directory when the driver started (relative paths)
  bool reportLatency = false;  // print each typed key's press-to-echo-frame delay
  // --stream: the script thread reads and runs the script a line at a time from this file
  // (standard input for "-") instead of the whole script parsed before the start.
  std::FILE* streamInput = nullptr;
  std::string streamName;
};
extern DriverOptions driverOptions;
extern DriverScript driverScript;

// Starts the script thread (called by the headless WindowRun).
void StartDriverThread();

// ---- The headless window's input queue (script thread -> presenter) ----------------------

enum class WindowEventKind : int32_t {
  Keyboard,
  KeyboardUp,
  Special,
  SpecialUp,
  KeyHook,
  Close,
};
struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Close;
  int32_t code = 0;      // byte, GLUT special number, or hook KeyCode
  int32_t argument = 0;  // modifiers, or hook direction
};
// Script thread: appends an event (waits while the queue is full).
void PostWindowEvent(const WindowEvent& event);
// Script thread: the events posted between the two calls reach the presenter in one go (as
// keys typed while the program was busy), unless they overfill the queue.
void BeginWindowEventBatch();
void EndWindowEventBatch();
// True when the presenter has taken every posted event.
bool WindowEventsTaken();

// ---- Presenter services (script thread asks, presenter thread answers) ---------------------

// Copies the newest built frame (width, height, pixels 0xAARRGGBB); false when none exists.
bool RequestNewestFrame(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels);
// Display thread: number of presentations that drew a frame (slotDrawn) so far, and the
// framesBuilt count of the newest frame presented (release; the script thread acquires).
extern std::atomic<uint32_t> framesPresented;
extern std::atomic<uint32_t> framesPresentedUpTo;

// ---- Screen text -------------------------------------------------------------------------

struct ScreenText {
  int32_t cols = 0;
  int32_t rows = 0;
  int32_t mode = 0;
  std::vector<std::string> lines;  // UTF-8, trailing spaces removed
};
// Reads the displayed page's text as the user sees it (waits for the frame builder).
ScreenText CaptureScreenText();
// Formats it as the `screen` command prints it.
std::string FormatScreenText(const ScreenText& text);
// The frame builder's page observer.
void ObserveDisplayPage(const ScreenImage* page);
// Reads a page's text directly (pure: used by the observer and by tests).
ScreenText ReadPageText(const ScreenImage* page);
// Code page 437 and Unicode (screen/code_page.h).
using runtime::AppendCp437;
using runtime::Cp437FromUnicode;

// ---- Dialogs -----------------------------------------------------------------------------

struct DriverDialog {
  std::string caption;
  std::string text;
  uint32_t style = 0;
  uint32_t sequence = 0;  // counts dialogs opened
};
// Script thread: copies the open dialog; false when none is open.
bool OpenDialog(DriverDialog* dialog);
// Script thread: answers the open dialog with MessageBoxAnswer*.
void AnswerDialog(uint32_t sequence, int answer);
