// ON TIMER: the timer pass, the statements, the thread and the growth handshake.
#include <atomic>
#include <thread>

#include "ground_test_support.h"
#include "platform/platform.h"

using namespace runtime;

namespace {

// Handler runs so far; reset in SetUp.
int fired = 0;  // program thread
void CountHandler() {
  ++fired;
}

class TimersTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    fired = 0;
    TimerTableStartup();
  }
  void TearDown() override {
    TimerOff(0);
    errorState.pendingError.store(0);
    CoreTest::TearDown();
  }
};

TEST_F(TimersTest, FirstPassStartsTheIntervalThenFiresOncePerInterval) {
  OnTimerStatement(0, 2.0, CountHandler);
  TimerOn(0);
  EXPECT_EQ(eventPending.load(), 0);
  TimerPass(100.0);
  TimerPass(101.9);
  EXPECT_EQ(eventPending.load(), 0);
  TimerPass(102.1);
  EXPECT_EQ(eventPending.load(), 1);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 1);
  TimerPass(103.0);  // next due at 104
  DispatchTimerTraps();
  EXPECT_EQ(fired, 1);
  TimerPass(104.05);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 2);
}

// At 25.0 the timer is 15 intervals late but gives a single event, and the next one falls due at
// 26.0: 25.9 is early and 26.1 fires.
TEST_F(TimersTest, FallingBehindRestartsFromNow) {
  OnTimerStatement(0, 1.0, CountHandler);
  TimerOn(0);
  TimerPass(10.0);
  TimerPass(25.0);  // 15 intervals late: one event, the next one second after now
  DispatchTimerTraps();
  EXPECT_EQ(fired, 1);
  TimerPass(25.9);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 1);
  TimerPass(26.1);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 2);
}

// While stopped, the passes at 2.5 and 4.0 leave one remembered event and run nothing. TimerOn
// raises eventPending for it, and it fires once. Off then discards whatever the pass at 10.0 left,
// so a later On fires nothing.
TEST_F(TimersTest, StopRemembersOneEventAndOffForgetsIt) {
  OnTimerStatement(0, 1.0, CountHandler);
  TimerOn(0);
  TimerPass(1.0);
  TimerStop(0);
  TimerPass(2.5);
  TimerPass(4.0);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 0);  // stopped: remembered, not run
  eventPending.store(0);
  TimerOn(0);
  EXPECT_EQ(eventPending.load(), 1);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 1);

  TimerPass(10.0);
  TimerOff(0);
  TimerOn(0);
  DispatchTimerTraps();
  EXPECT_EQ(fired, 1);  // off forgot the event
}

// Zero or negative seconds, timer numbers 7 and -1, and freeing timer 0 all record error 5. The
// error is reset before each case.
TEST_F(TimersTest, BadArgumentsAreError5) {
  struct Case {
    int32_t timer;
    double seconds;
  };
  const Case cases[] = {{0, 0.0}, {0, -1.0}, {7, 1.0}, {-1, 1.0}};
  for (const Case& c : cases) {
    errorState.pendingError.store(0);
    OnTimerStatement(c.timer, c.seconds, CountHandler);
    EXPECT_EQ(errorState.pendingError.load(), 5u) << c.timer << " " << c.seconds;
  }
  errorState.pendingError.store(0);
  TimerFree(0);
  EXPECT_EQ(errorState.pendingError.load(), 5u);
}

// TimerNew returns positive, distinct numbers, and a freed number is handed out again next.
TEST_F(TimersTest, NewTimersAreReusedAfterFree) {
  int32_t a = TimerNew();
  int32_t b = TimerNew();
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  TimerFree(a);
  EXPECT_EQ(TimerNew(), a);
  TimerFree(a);
  TimerFree(b);
  EXPECT_FALSE(ErrorPending());
}

// The real timer thread fires every 0.02 s while the program loop makes up to 40 new timers,
// growing the table, and dispatches through STMT_CHECK. Setting exitInProgress ends the thread.
// threadsDone must then be exactly 2, a different bit from the 1 the parking tests wait for.
TEST_F(TimersTest, TableGrowsWhileTheTimerThreadRunsAndEventsKeepComing) {
  OnTimerStatement(0, 0.02, CountHandler);
  TimerOn(0);
  timerThreadRunning.store(1);
  std::thread timerThread(RunTimerThread);
  int64_t end = MillisecondClock() + 600;
  std::vector<int32_t> made;
  while (MillisecondClock() < end) {
    if (made.size() < 40) made.push_back(TimerNew());
    STMT_CHECK(1);
    Sleep(1);
  }
  for (int32_t t : made) TimerFree(t);
  exitInProgress.store(1);
  timerThread.join();
  EXPECT_EQ(threadsDone.load(), 2u);
  EXPECT_FALSE(ErrorPending());
  EXPECT_GE(fired, 3);  // about 30 in 0.6 s; only that events arrive is checked
}

}  // namespace
