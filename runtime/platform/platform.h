// Platform layer: what the runtime needs from the operating system and the window system.
//
// Threads, sleeps, the millisecond clock, the program's folder, the x87 precision, the end
// of the process, the lock-key toggles and the message box. Only this folder and
// runtime/display talk to Linux and X11 directly.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// ---- Time -------------------------------------------------------------------------------

// Sleeps ms milliseconds; 0 yields the processor once (it does not wait: a loop of 0 ms
// sleeps is a busy spin, so waits for the user sleep at least 1 ms).
void Sleep(uint32_t ms);

// Milliseconds of wall time since the process started, from the monotonic clock (it keeps
// counting while the process sleeps; never goes backwards).
int64_t MillisecondClock();

// Local time of day in milliseconds since midnight for the wall clock's current second;
// false when the local time cannot be obtained. waitForNextSecond first waits (up to one
// second) until the wall clock's second changes, so the reading sits on a second boundary.
bool LocalTimeOfDayMs(bool waitForNextSecond, int64_t* ms);

// ---- Threads ----------------------------------------------------------------------------

// Sleeps while *word still holds expected, at most timeoutMs; returns early (also
// spuriously) once WakeWord(word) is called after a change. Lets an idle thread sleep long
// without being late for the events that concern it. Any thread.
void WaitOnWord(std::atomic<int32_t>* word, int32_t expected, uint32_t timeoutMs);
// Wakes every thread in WaitOnWord on word (call after changing it).
void WakeWord(std::atomic<int32_t>* word);

// Starts body on a new detached thread. False when the system refuses a thread.
bool StartThread(void (*body)());

// ---- Process ----------------------------------------------------------------------------

// Folder part of a program path: the text up to the last '/' (exclusive); "/" for a file in
// the root; the whole path when it has no '/'.
std::string ProgramFolderOf(std::string_view path);
// Makes the folder of the running program file (/proc/self/exe) the current directory.
// False (and the directory unchanged) when the path cannot be read or chdir fails.
bool ChangeToProgramFolder();

// Sets the x87 control word's precision field to a 64-bit mantissa; exception masks and
// rounding stay as they are. Affects the calling thread only. No effect off x86.
void SetExtendedPrecision();
// The x87 control word of the calling thread (0 off x86). For tests.
uint16_t FpuControlWord();

// Ends the process at once with code: flushes stdio, then _exit (no static destructors run,
// so nothing is torn down under the other threads).
[[noreturn]] void EndProcess(int code);

// ---- Keyboard ---------------------------------------------------------------------------

// Toggle state of a lock key on the X server: which = 0 Num Lock, 1 Caps Lock, 2 Scroll Lock
// (the LockNum/LockCaps/LockScroll values of display/input.h). Uses a display connection of
// its own, opened on first use; false when there is no display. Any thread.
bool LockKeyToggled(int which);

// ---- Message boxes ----------------------------------------------------------------------

// The blocking message box of the window system the program runs in: an X11 box of our own
// with the real window, the scripted driver's dialog headless, a scripted stub in unit tests.
// The program's entry installs it before anything can raise an error.
enum : uint32_t {
  MessageBoxOk = 0x0,
  MessageBoxYesNo = 0x4,
  MessageBoxSystemModal = 0x1000,
};
enum : int {
  MessageBoxFailed = 0,
  MessageBoxAnswerOk = 1,
  MessageBoxAnswerYes = 6,
  MessageBoxAnswerNo = 7,
};
using MessageBoxFunction = int (*)(const char* text, const char* caption, uint32_t style);
// Installs the box (any thread; release). Null removes it.
void SetMessageBoxHandler(MessageBoxFunction handler);
// Shows a box through the installed handler and blocks until it is answered. With none
// installed the text goes to standard error and the answer is MessageBoxFailed.
int ShowMessageBox(const char* text, const char* caption, uint32_t style);

}  // namespace runtime
