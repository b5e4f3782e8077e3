// Unit-test stand-in for the window layer's message box: scripted answers and a record of
// the boxes shown.
#pragma once

#include <cstdint>
#include <string>

// Answers given to the next boxes, first queued first used. With the queue empty a Yes/No
// box is answered Yes and an OK box OK.
void QueueMessageBoxAnswer(int answer);

struct MessageBoxRecord {
  std::string text;     // text of the last box
  std::string caption;  // caption of the last box
  uint32_t style = 0;   // style of the last box
  int count = 0;        // boxes shown since the last reset
};
MessageBoxRecord LastMessageBox();

// Forgets queued answers and the record.
void ResetMessageBoxStub();
