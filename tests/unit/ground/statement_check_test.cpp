// The statement check: pause, park, report, dispatch, in that order.
#include <atomic>
#include <thread>
#include <vector>

#include "display/input_internal.h"
#include "ground_test_support.h"
#include "platform/platform.h"

using namespace runtime;

namespace {

// Handlers push 100 for the timer and 1 for the key trap, so the order of dispatch can be
// compared.
std::vector<int> calls;  // handlers run, in order (program thread)
void TimerHandler() {
  calls.push_back(100);
}
void KeyHandler() {
  calls.push_back(1);
}

// TearDown turns off timer 0 and clears key trap 1 so that pending events do not leak into later
// tests.
class StatementCheckTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    calls.clear();
    TimerTableStartup();
  }
  void TearDown() override {
    TimerOff(0);
    keyTraps[1].handler.store(nullptr);
    keyTraps[1].state.store(0);
    keyTraps[1].pendingCount.store(0);
    CoreTest::TearDown();
  }
  // Makes timer 0 pending with TimerHandler attached.
  void MakeTimerPending() {
    // The pass at 10.0 starts a 1-second interval due at 11.0, so the pass at 11.5 leaves the
    // event pending.
    OnTimerStatement(0, 1.0, TimerHandler);
    TimerOn(0);
    TimerPass(10.0);  // the first interval starts
    TimerPass(11.5);  // due
  }
};

// With nothing pending, the check only clears the flag; no box is shown.
TEST_F(StatementCheckTest, ClearsEventPendingOnEntry) {
  eventPending.store(1);
  StatementCheck(10);
  EXPECT_EQ(eventPending.load(), 0);
  EXPECT_EQ(LastMessageBox().count, 0);
}

TEST_F(StatementCheckTest, PauseHoldsTheCheckUntilTheNextKeyClearsIt) {
  pauseFlag.store(1);
  RaiseError(9);
  std::atomic<bool> done{false};
  std::thread program([&] {
    StatementCheck(206);
    done.store(true);
  });
  Sleep(60);
  EXPECT_FALSE(done.load());
  EXPECT_EQ(LastMessageBox().count, 0);  // still paused: the error waits
  pauseFlag.store(0);
  program.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(LastMessageBox().text, "Line:206\nSubscript out of range\nContinue?");
}

TEST_F(StatementCheckTest, PendingErrorIsReportedWithTheLineAndTrapsWait) {
  MakeTimerPending();
  RaiseError(9);
  StatementCheck(206);
  EXPECT_EQ(errorState.errorLine, 206u);
  EXPECT_EQ(LastMessageBox().caption, "Unhandled Error #9");
  EXPECT_TRUE(calls.empty());  // no dispatch while reporting
  EXPECT_FALSE(ErrorPending());
  StatementCheck(207);
  EXPECT_EQ(calls, std::vector<int>({100}));
}

// One check runs one key event, then the timer. The key count drops from 2 to 1, and the next
// check runs the remaining key event alone.
TEST_F(StatementCheckTest, KeyTrapsRunBeforeTimers) {
  MakeTimerPending();
  keyTraps[1].handler.store(KeyHandler);
  keyTraps[1].state.store(1);
  keyTraps[1].pendingCount.store(2);
  StatementCheck(5);
  EXPECT_EQ(calls, std::vector<int>({1, 100}));
  EXPECT_EQ(keyTraps[1].pendingCount.load(), 1);
  StatementCheck(6);  // one more key event, the timer event was taken
  EXPECT_EQ(calls, std::vector<int>({1, 100, 1}));
}

// With exitInProgress set, the program thread parks before reporting. The child exits with 7 only
// if threadsDone is exactly 1 and no box was shown.
TEST_F(StatementCheckTest, ShutdownParksBeforeReportingAnything) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RaiseError(9);
        exitInProgress.store(1);
        std::thread program([] { StatementCheck(3); });
        program.detach();
        for (int i = 0; i < 5000 && (threadsDone.load() & 1u) == 0; ++i) Sleep(1);
        EndProcess(threadsDone.load() == 1u && LastMessageBox().count == 0 ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

// The thread is already blocked on the pause when shutdown starts, and it must still park and set
// its bit.
TEST_F(StatementCheckTest, ShutdownWhilePausedParks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pauseFlag.store(1);
        std::thread program([] { StatementCheck(3); });
        program.detach();
        Sleep(30);
        exitInProgress.store(1);
        for (int i = 0; i < 5000 && (threadsDone.load() & 1u) == 0; ++i) Sleep(1);
        EndProcess(threadsDone.load() == 1u ? 7 : 1);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
