// The real window: freeglut and Xlib. A program that shows the window hands these two
// functions to the runtime's entry (RuntimeMain, as its WindowLayer).
#pragma once

#include <cstdint>

namespace runtime {

// Creates the 1,024 x 552 window, registers every callback and runs freeglut's event loop on
// the calling (main) thread, which becomes the display thread. Does not return in practice.
void GlutWindowRun(int argc, char** argv);
// The error dialog and the critical-error box: an X11 box of our own, transient for the
// program's window. Blocks the calling thread (any thread) until answered.
int GlutMessageBox(const char* text, const char* caption, uint32_t style);

}  // namespace runtime
