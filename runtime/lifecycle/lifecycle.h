// The orchestration of the runtime: start-up, the four threads, END, RUN and the shutdown.
//
// How the pieces meet:
// - RuntimeMain (main thread) runs start-up, starts the program thread (the main routine it
//   was handed), the timer thread and the frame thread, then becomes the display thread inside
//   the window layer's run function.
// - Every statement of a program ends with the per-statement step (STMT below): one relaxed
//   load of eventPending and, only when it is set, StatementCheck(line); then the statement's
//   temporary strings are released.
// - Every orderly end goes through one shutdown on the frame thread: exitInProgress is set,
//   the program thread parks and the timer thread finishes (threadsDone == 3), files are
//   closed and the process ends with exit code 0.
//
// This is the only runtime code that knows every subsystem; nothing below includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ground/ground.h"
#include "values/values.h"

namespace runtime {

// ============================================================================================
// Entry
// ============================================================================================

// The window layer a program runs in, handed to RuntimeMain by the program's entry.
struct WindowLayer {
  // Creates the 1,024 x 552 window, registers the callbacks and runs the event loop on the
  // calling (main) thread. Never returns in practice.
  void (*run)(int argc, char** argv);
  // The blocking message box of this window system (error dialogs, critical errors).
  int (*messageBox)(const char* text, const char* caption, uint32_t style);
};

// Process entry: runs start-up, the program's mainRoutine on the program thread and the
// window's event loop on this thread. Returns 0 only if the event loop returns. A main
// routine that returns ends as END does.
int RuntimeMain(int argc, char** argv, void (*mainRoutine)(), const WindowLayer& window);

// ============================================================================================
// The per-statement step
// ============================================================================================

// Written after every statement of a program:
//   uint32_t mark = TemporaryMark();          // once, at the routine's entry
//   PrintString(...); STMT(120, mark);
// One relaxed load of eventPending; the check only when it is set; then the statement's
// temporary strings are released back to mark.
#define STMT(line, mark)                                                             \
  do {                                                                               \
    if (::runtime::eventPending.load(std::memory_order_relaxed) != 0) [[unlikely]] { \
      ::runtime::StatementCheck(line);                                               \
    }                                                                                \
    ::runtime::CleanupTemporaries(mark);                                             \
  } while (0)
// The same without temporaries to release (a statement that made no strings).
#define STMT_CHECK(line)                                                             \
  do {                                                                               \
    if (::runtime::eventPending.load(std::memory_order_relaxed) != 0) [[unlikely]] { \
      ::runtime::StatementCheck(line);                                               \
    }                                                                                \
  } while (0)

// ============================================================================================
// END and RUN (program thread)
// ============================================================================================

// END: closes files, prints "Press any key to continue" on the last text row, discards keys
// typed before, waits for a key, then ends the program. Never returns.
[[noreturn]] void EndStatement();

// RUN without arguments: forgets the KEY(n) traps, resets the screen (ScreenReset), then
// ClearProgramData. The caller then restarts its routine at the first statement.
void RunStatement();
// Clears every registered program variable and array (see the registry below), closes all
// files, frees the program's images and empties the GOSUB stack.
void ClearProgramData();

// ---- Program data registry ----------------------------------------------------------------
// The program registers its scalar variables once, when its static data is created on first
// entry; ClearProgramData then clears exactly these. Arrays need no registration: every
// array made by DimStaticArray / DimDynamicArray (values.h) is erased by RUN. Program thread.
//   RegisterProgramNumbers(&x, sizeof x)   any numeric variable, or a block of them
//   RegisterProgramString(name)            a string variable's record (cleared to length 0)
void RegisterProgramNumbers(void* first, size_t bytes);
void RegisterProgramString(BasicString* s);
// Forgets every registration (tests).
void ForgetProgramData();

// ============================================================================================
// COMMAND$ and the CHAIN hand-over
// ============================================================================================

// COMMAND$: the arguments after the program name, joined by single spaces.
extern BasicString* commandLine;
// Pure: the COMMAND$ text of an argument vector.
std::string JoinArguments(int argc, char** argv);
// COMMAND$ as a new temporary copy of commandLine.
BasicString* CommandFunction();

// The CHAIN hand-over marker: a command line that ends with
// "(unique-tag:=/@*$+-)chainNNN.tmp" (32 characters) carries the name of a hand-over file
// that holds the working directory of the program that chained.
struct ChainHandOver {
  bool present = false;   // the full marker ends the text
  std::string fileName;   // "chainNNN.tmp" when present
  std::string remaining;  // the text without the marker (and the space before it)
};
// Pure: examines a command line for the marker.
ChainHandOver CheckChainMarker(std::string_view text);
// Program thread, first work of the main routine: when the marker is present, reads the
// directory from the hand-over file, deletes the file, makes the directory current and
// removes the marker from commandLine.
void ChainHandOverCheck();

}  // namespace runtime
