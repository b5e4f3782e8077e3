// What the freeglut window layer's files share.
#pragma once

#include <atomic>

#include "window/window.h"

namespace runtime {

// Right after the window exists: the X11 hooks for close requests and the Pause/Break key,
// detectable auto-repeat, and the raw-motion reader.
void InstallWindowHooks();
// Display thread: hands the Pause/Break presses recorded by the key hook to WindowKeyHook.
void TakeWindowKeyHooks();
// Display thread: the pointer has been over the window (raw motion is reported from then on).
void NoteMouseOverWindow();
// X11 id of the program's window (0 before it exists); the message box is transient for it.
extern std::atomic<unsigned long> programWindowXid;

}  // namespace runtime
