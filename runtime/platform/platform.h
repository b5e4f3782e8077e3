// Platform layer: what the runtime needs from the operating system and the window system.
// (Seed declarations; the core's owner completes this header.)
#pragma once

#include <cstdint>

// Sleeps ms milliseconds; 0 yields the processor.
void Sleep(uint32_t ms);

// Message boxes. Defined by the window layer that the program links: an X11 box of our own
// in the real window, the scripted driver's dialog in the headless build.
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
int ShowMessageBox(const char* text, const char* caption, uint32_t style);
