// LOG, EXP, RND and RANDOMIZE's seed words, TIMER's steps, and the decisions of the two waits
// (driven with given clock readings), their argument errors and the pending-error rule.
#include "values/numeric_functions.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "values_fixture.h"

using namespace runtime;

namespace {

class NumericFunctions : public ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    ResetRandomSeed();
    ResetRateLimiter();
  }
  static std::string Str(float v) { return Text(StrSingle(v)); }
};

TEST_F(NumericFunctions, LogAndExp) {
  struct Case {
    const char* name;
    long double (*run)();
    long double expected;  // NaN: not a number expected
    uint32_t error;
  };
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const Case cases[] = {
      {"LOG 1", [] { return (long double)LogFunction(1); }, 0, 0},
      {"LOG e", [] { return (long double)LogFunction(std::exp(1.0)); }, 1, 0},
      {"LOG 0", [] { return (long double)LogFunction(0); }, 0, kIllegalFunctionCall},
      {"LOG -1", [] { return (long double)LogFunction(-1); }, 0, kIllegalFunctionCall},
      {"LOG NaN", [] { return (long double)LogFunction(std::nan("")); }, nan, 0},
      {"LOG ext 1", [] { return LogExtended(1); }, 0, 0},
      {"LOG ext -0", [] { return LogExtended(-0.0L); }, 0, kIllegalFunctionCall},
      {"EXP 0", [] { return (long double)ExpFunction(0); }, 1, 0},
      {"EXP 1", [] { return (long double)ExpFunction(1); }, (long double)std::exp(1.0), 0},
      {"EXP limit", [] { return (long double)ExpFunction(88.02969); },
       (long double)std::exp(88.02969), 0},
      {"EXP above", [] { return (long double)ExpFunction(88.0297); }, 0, kOverflow},
      {"EXP NaN", [] { return (long double)ExpFunction(std::nan("")); }, 0, kOverflow},
      {"EXP -inf", [] { return (long double)ExpFunction(-HUGE_VAL); }, 0, 0},
      {"EXP ext 100", [] { return ExpExtended(100); }, std::exp(100.0L), 0},
      {"EXP ext 709.78", [] { return ExpExtended(709.78L); }, std::exp(709.78L), 0},
      {"EXP ext above", [] { return ExpExtended(709.7828L); }, 0, kOverflow},
      {"EXP ext NaN", [] { return ExpExtended(std::nanl("")); }, 0, kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearError();
    const long double v = c.run();
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(v));
    } else {
      EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.expected),
                  std::fabs(static_cast<double>(c.expected)) * 1e-15);
    }
    EXPECT_EQ(PendingError(), c.error);
  }
}

TEST_F(NumericFunctions, RndFirstValuesAndRepeat) {
  EXPECT_EQ(RndFunction(0, 1), 0.01953125f) << "RND(0) before any RND";
  EXPECT_EQ(Str(RndFunction(0, 0)), " .7055475");
  EXPECT_EQ(Str(RndFunction(1, 1)), " .533424");
  EXPECT_EQ(Str(RndFunction(0.5f, 1)), " .5795186");
  const float last = RndFunction(0, 1);
  EXPECT_EQ(Str(last), " .5795186");
  EXPECT_EQ(RndFunction(0, 1), last);
  EXPECT_EQ(randomState.seed, static_cast<uint32_t>(last * 16777216.0f));
}

TEST_F(NumericFunctions, RndOfANegativeValueRestartsAReproducibleSequence) {
  // -1 is 0xBF800000: seed 0x800000 + 0xBF, then one step.
  const uint32_t expected = ((0x800000u + 0xBFu) * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  RndFunction(1, 1);
  const float a = RndFunction(-1, 1);
  EXPECT_EQ(a, static_cast<float>(expected) / 16777216.0f);
  const float a2 = RndFunction(1, 1);
  for (int i = 0; i < 5; ++i) RndFunction(1, 1);
  EXPECT_EQ(RndFunction(-1, 1), a);
  EXPECT_EQ(RndFunction(1, 1), a2);
  // Every value lies in [0, 1).
  for (int i = 0; i < 100000; ++i) {
    const float v = RndFunction(1, 1);
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

TEST_F(NumericFunctions, RandomizeUsingRestartsTheSameSequence) {
  auto sequence = [] {
    std::string s;
    for (int i = 0; i < 4; ++i) s += std::to_string(RndFunction(1, 1)) + " ";
    return s;
  };
  RandomizeFromValue(12345.678, true);
  const std::string first = sequence();
  RndFunction(-3, 1);  // changes the low 8 bits of the seed
  RandomizeFromValue(12345.678, true);
  EXPECT_EQ(sequence(), first);

  // The seed's layout: the folded upper half of the pattern, then the low 8 bits kept.
  const uint64_t bits = std::bit_cast<uint64_t>(12345.678);
  uint32_t h = static_cast<uint32_t>(bits >> 32);
  h ^= h >> 16;
  randomState.seed = 0x1234AB;
  RandomizeFromValue(12345.678, false);
  EXPECT_EQ(randomState.seed, (h & 0xFFFF) * 256 + 0xAB);
  RandomizeFromValue(12345.678, true);
  EXPECT_EQ(randomState.seed, (h & 0xFFFF) * 256 + (initialRandomSeed & 0xFF));
  RandomizeFromInteger(-1);
  EXPECT_EQ(randomState.seed, 0xFFFF00u);
  RandomizeFromInteger(42);
  EXPECT_EQ(randomState.seed, 42u * 256);
}

TEST_F(NumericFunctions, ResetRandomSeedSetsBothWordsBack) {
  RndFunction(-7, 1);
  randomState.secondSeed = 99;
  ResetRandomSeed();
  EXPECT_EQ(randomState.seed, initialRandomSeed);
  EXPECT_EQ(randomState.secondSeed, initialRandomSeed);
  EXPECT_EQ(Str(RndFunction(1, 1)), " .7055475");
}

TEST_F(NumericFunctions, TimerWithoutAccuracyMovesInTicksOfTheOldPcTimer) {
  struct Case {
    int64_t ms;
    float expected;
  };
  const Case cases[] = {
      {0, 0.0f},
      {27, 0.0f},  // 0.4914 ticks
      {28, static_cast<float>(1 / 18.2L)},
      {1000, static_cast<float>(18 / 18.2L)},
      {86399999, 86400.0f},  // 1,572,479.98 ticks: the last step of the day
      {86400000 + 1000, static_cast<float>(18 / 18.2L)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(TimerAt(c.ms, 0, 0), static_cast<double>(c.expected));
  }
  // Over two seconds: about 36.4 distinct steps, each a SINGLE multiple of 1/18.2, never
  // more than half a step from the clock.
  std::set<double> steps;
  for (int64_t ms = 0; ms <= 2000; ++ms) {
    const double v = TimerAt(ms, 0, 0);
    steps.insert(v);
    const long double k = std::nearbyint(v * 18.2L);
    EXPECT_EQ(v, static_cast<double>(static_cast<float>(k / 18.2L)));
    EXPECT_LE(std::fabs(v - ms / 1000.0), 0.5 / 18.2 + 1e-6);
  }
  EXPECT_EQ(steps.size(), 37u);
  EXPECT_EQ(PendingError(), 0u);
}

TEST_F(NumericFunctions, TimerWithAccuracy) {
  struct Case {
    int64_t ms;
    double accuracy;
    double expected;
    uint32_t error;
  };
  const Case cases[] = {
      {12345, 0.001, 12.345, 0},
      {86399999, 0.001, 86399.999, 0},
      {12345, 0.01, 12.34, 0},
      {1250, 0.5, 1.0, 0},  // 2.5 steps: ties to even
      {1750, 0.5, 2.0, 0},
      {45296789, 60, 45300.0, 0},
      {12345, 1e-30, 12.345, 0},
      {12345, HUGE_VAL, 0.0, 0},
      {12345, 0, 0.0, kIllegalFunctionCall},
      {12345, -1, 0.0, kIllegalFunctionCall},
      {12345, std::nan(""), 0.0, kIllegalFunctionCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ms) + " / " + std::to_string(c.accuracy));
    ClearError();
    EXPECT_EQ(TimerAt(c.ms, c.accuracy, 1), c.expected);
    EXPECT_EQ(PendingError(), c.error);
  }
  ClearError();
  // The clock itself: within the day.
  const double now = TimerFunction(0.001, 1);
  EXPECT_GE(now, 0.0);
  EXPECT_LE(now, 86400.0);
}

TEST_F(NumericFunctions, DelayStepSlicesAndTheClockGoingBack) {
  struct Case {
    int64_t start, previous, now;
    double waitMs;
    int32_t sleepMs;
    bool again;
    int64_t startAfter;
  };
  const Case cases[] = {
      {100, 100, 100, 0, 0, false, 100},      // a zero wait returns at once
      {100, 100, 100, 500, 9, true, 100},     // long rest: a 9 ms slice and a check
      {100, 100, 591, 500, 9, false, 100},    // 9 ms left: sleep them and return
      {100, 100, 595, 500.5, 5, false, 100},  // 5.5 ms left: 5
      {100, 100, 600, 500.5, 1, false, 100},  // less than 1 ms left: at least 1
      {100, 100, 600, 500, 0, false, 100},    // done
      {100, 300, 50, 500, 9, true, -150},     // back: the 200 ms waited are kept
      {100, 590, 20, 500, 9, true, -470},     // back with 490 waited: 10 ms left, a slice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.now));
    int64_t start = c.start;
    int64_t previous = c.previous;
    const WaitStep step = DelayStep(&start, &previous, c.now, c.waitMs);
    EXPECT_EQ(step.sleepMs, c.sleepMs);
    EXPECT_EQ(step.again, c.again);
    EXPECT_EQ(start, c.startAfter);
    EXPECT_EQ(previous, c.now);
  }
}

TEST_F(NumericFunctions, RateStepKeepsTheCadenceAndResynchronises) {
  struct Case {
    double lastPass, now, interval;
    int32_t sleepMs;
    bool again;
    double lastAfter;
  };
  const double i = 1000.0 / 60;
  const Case cases[] = {
      {0, 5000, i, 0, false, 5000},             // first use
      {6000, 5000, i, 0, false, 5000},          // the clock went back
      {5016.7, 5016, i, 9, true, 5016.7},       // just after a pass cut short: wait for the next
      {5000, 5000, i, 9, true, 5000},           // 16.6 ms to go: a slice and a check
      {5000, 5009, i, 7, false, 5000 + i},      // 7.6 ms: sleep 7, the pass is due
      {5000, 5016.5, i, 1, false, 5000 + i},    // under 1 ms: at least 1
      {5000, 5000 + i, i, 0, false, 5000 + i},  // exactly on time
      {5000, 5000 + i + 15.5, i, 0, false, 5000 + i},     // under 16 ms late: the cadence holds
      {5000, 5000 + i + 17, i, 0, false, 5000 + i + 17},  // later: resynchronised
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.now));
    double last = c.lastPass;
    const WaitStep step = RateStep(&last, c.now, c.interval);
    EXPECT_EQ(step.sleepMs, c.sleepMs);
    EXPECT_EQ(step.again, c.again);
    EXPECT_DOUBLE_EQ(last, c.lastAfter);
  }
}

TEST_F(NumericFunctions, WaitArgumentsAndPendingErrors) {
  struct Case {
    const char* name;
    void (*run)();
    uint32_t error;
  };
  const Case cases[] = {
      {"delay 0", [] { DelaySeconds(0); }, 0},
      {"delay -0.001", [] { DelaySeconds(-0.001); }, kIllegalFunctionCall},
      {"delay too long", [] { DelaySeconds(2147483.648); }, kIllegalFunctionCall},
      {"delay NaN", [] { DelaySeconds(std::nan("")); }, kIllegalFunctionCall},
      {"rate 0", [] { LimitRate(0); }, kIllegalFunctionCall},
      {"rate -1", [] { LimitRate(-1); }, kIllegalFunctionCall},
      {"rate NaN", [] { LimitRate(std::nan("")); }, kIllegalFunctionCall},
      {"rate below 1/60", [] { LimitRate(1.0 / 60.5); }, kIllegalFunctionCall},
      {"rate first use", [] { LimitRate(1.0 / 60); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearError();
    c.run();
    EXPECT_EQ(PendingError(), c.error);
  }
  // While an error is pending nothing waits and nothing changes.
  ClearError();
  RaiseError(kSubscriptOutOfRange);
  const auto begin = std::chrono::steady_clock::now();
  DelaySeconds(5);
  LimitRate(0.5);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(4));
  EXPECT_EQ(RndFunction(1, 1), 0.0f);
  EXPECT_EQ(randomState.seed, initialRandomSeed);
  RandomizeFromValue(1, false);
  RandomizeFromInteger(7);
  EXPECT_EQ(randomState.seed, initialRandomSeed);
  EXPECT_EQ(TimerAt(1000, 0, 0), 0.0);
  EXPECT_EQ(LogFunction(-1), 0.0);
  EXPECT_EQ(ExpFunction(1000), 0.0);
  EXPECT_EQ(PendingError(), uint32_t{kSubscriptOutOfRange});
}

TEST_F(NumericFunctions, DelayWaitsAtLeastItsTime) {
  const auto begin = std::chrono::steady_clock::now();
  DelaySeconds(0.03);
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(29));
}

}  // namespace
