// Unit-test message box: scripted answers and a record of the boxes shown. Installed as the
// platform's message box when the test program loads.
#include "message_box_stub.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/platform.h"

using namespace runtime;

namespace {

struct MessageBoxStub {
  std::mutex lock;          // boxes may be shown from any thread
  std::deque<int> answers;  // scripted answers
  MessageBoxRecord last;    // what the last box showed
};
MessageBoxStub stub;

}  // namespace

void QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> guard(stub.lock);
  stub.answers.push_back(answer);
}

MessageBoxRecord LastMessageBox() {
  std::lock_guard<std::mutex> guard(stub.lock);
  return stub.last;
}

void ResetMessageBoxStub() {
  std::lock_guard<std::mutex> guard(stub.lock);
  stub.answers.clear();
  stub.last = MessageBoxRecord{};
}

int StubMessageBox(const char* text, const char* caption, uint32_t style) {
  // Echoed to standard error, so that death tests can see boxes shown just before an exit.
  std::fprintf(stderr, "[message box \"%s\"] %s\n", caption, text);
  std::fflush(stderr);
  std::lock_guard<std::mutex> guard(stub.lock);
  stub.last.text = text;
  stub.last.caption = caption;
  stub.last.style = style;
  ++stub.last.count;
  if (!stub.answers.empty()) {
    int answer = stub.answers.front();
    stub.answers.pop_front();
    return answer;
  }
  return (style & MessageBoxYesNo) != 0 ? MessageBoxAnswerYes : MessageBoxAnswerOk;
}

// Installed before main runs; every unit test and benchmark program links this file whole.
[[maybe_unused]] const bool stubInstalled = (SetMessageBoxHandler(StubMessageBox), true);
