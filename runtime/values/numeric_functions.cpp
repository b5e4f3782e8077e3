// Numeric functions: LOG, EXP, RND and its seed, TIMER, and the waits DelaySeconds and LimitRate.
#include "values/numeric_functions.h"

#include <bit>
#include <cmath>

#include "ground/error_codes.h"
#include "ground/ground.h"
#include "ground/single_rounding.h"
#include "platform/platform.h"
#include "values/values.h"

namespace runtime {

RandomState randomState;

namespace {

constexpr uint32_t kSeedMask = 0xFFFFFF;
constexpr float kSeedScale = 1.0f / 16777216.0f;  // 2^-24: seed / 2^24 is exact in a SINGLE

constexpr double kExpLimitDouble = 88.02969;
constexpr double kExpLimitExtended = 709.782712893;
constexpr double kLongestDelaySeconds = 2147483.647;
constexpr double kLongestRateIntervalMs = 60000;
constexpr int64_t kDayMs = 86400000;
// The old PC timer's tick rate: TIMER without an accuracy moves in these steps.
constexpr double kTicksPerSecond = 18.2;

// Time of the rate limiter's last pass in ms (0 before the first use). Program thread.
double rateLastPass = 0;

// One rounding of an extended intermediate to DOUBLE, at every optimisation level (SINGLE
// results go through the ground's RoundToSingle).
double RoundToDouble(long double v) {
  volatile double stored = static_cast<double>(v);
  return stored;
}

// The statement check between slices of a wait (the per-statement step with line 0).
inline void CheckBetweenSlices() {
  if (eventPending.load(std::memory_order_relaxed) != 0) StatementCheck(0);
}

// The whole milliseconds left of a wait, at least 1.
inline int32_t RemainingMs(double rest) {
  const double whole = std::trunc(rest);
  return whole < 1 ? 1 : whole > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(whole);
}

}  // namespace

// ---- LOG and EXP
// ---------------------------------------------------------------------------------

double LogFunction(double x) {
  if (ErrorPending()) return 0;
  if (x <= 0) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  return std::log(x);
}

long double LogExtended(long double x) {
  if (ErrorPending()) return 0;
  if (x <= 0) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  return std::log(x);
}

double ExpFunction(double x) {
  if (ErrorPending()) return 0;
  if (!(x <= kExpLimitDouble)) {  // also not a number
    RaiseError(kOverflow);
    return 0;
  }
  return std::exp(x);
}

long double ExpExtended(long double x) {
  if (ErrorPending()) return 0;
  if (!(x <= static_cast<long double>(kExpLimitExtended))) {
    RaiseError(kOverflow);
    return 0;
  }
  return std::exp(x);
}

// ---- RND and the seed
// ----------------------------------------------------------------------------

float RndGeneral(float x, int32_t xPassed) {
  if (ErrorPending()) return 0;
  if (!xPassed) x = 1;
  uint32_t seed = randomState.seed;
  if (x == 0) return static_cast<float>(seed & kSeedMask) * kSeedScale;
  if (x < 0) {
    const auto bits = std::bit_cast<uint32_t>(x);
    seed = (bits & kSeedMask) + (bits >> 24);
  }
  seed = (seed * randomMultiplier + randomIncrement) & kSeedMask;
  randomState.seed = seed;
  return static_cast<float>(seed) * kSeedScale;
}

void RandomizeFromValue(double v, bool usingSecondWord) {
  if (ErrorPending()) return;
  uint32_t h = static_cast<uint32_t>(std::bit_cast<uint64_t>(v) >> 32);
  h ^= h >> 16;
  const uint32_t low = (usingSecondWord ? randomState.secondSeed : randomState.seed) & 0xFF;
  randomState.seed = (h & 0xFFFF) * 256 + low;
}

void RandomizeFromInteger(int32_t n) {
  if (ErrorPending()) return;
  randomState.seed = (static_cast<uint32_t>(n) & 0xFFFF) * 256 + (randomState.seed & 0xFF);
}

void ResetRandomSeed() {
  randomState.seed = initialRandomSeed;
  randomState.secondSeed = initialRandomSeed;
}

// ---- TIMER
// ---------------------------------------------------------------------------------------

double TimerAt(int64_t timeOfDayMs, double accuracy, int32_t accuracyPassed) {
  if (ErrorPending()) return 0;
  int64_t t = timeOfDayMs % kDayMs;
  if (t < 0) t += kDayMs;
  // Carried in extended precision and rounded once to the result's type.
  const long double s = static_cast<long double>(t) / 1000;
  if (!accuracyPassed) {
    const long double rate = kTicksPerSecond;
    const int64_t ticks = RoundToInteger64(s * rate);
    return RoundToSingle(static_cast<long double>(ticks) / rate);
  }
  if (!(accuracy > 0)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  const long double steps = 1.0L / static_cast<long double>(accuracy);
  const long double scaled = s * steps;
  // An accuracy finer than a 64-bit count of steps can hold shows the time as it is; an
  // infinite one has no step but 0.
  if (!(scaled < 0x1p63L)) return RoundToDouble(s);
  if (steps == 0) return 0;
  return RoundToDouble(static_cast<long double>(RoundToInteger64(scaled)) / steps);
}

double TimerFunction(double accuracy, int32_t accuracyPassed) {
  if (ErrorPending()) return 0;
  return TimerAt(TimeOfDayMs(), accuracy, accuracyPassed);
}

// ---- Waiting
// -------------------------------------------------------------------------------------

WaitStep DelayStep(int64_t* start, int64_t* previous, int64_t now, double waitMs) {
  int64_t elapsed = now - *start;
  if (elapsed < 0) {  // the counter went back: keep the time already waited
    *start = now - (*previous - *start);
    elapsed = now - *start;
  }
  *previous = now;
  if (static_cast<double>(elapsed) >= waitMs) return {0, false};
  const int32_t rest = RemainingMs(waitMs - static_cast<double>(elapsed));
  if (rest < 10) return {rest, false};
  return {9, true};
}

void DelaySeconds(double s) {
  const int64_t begin = MillisecondClock();
  if (ErrorPending()) return;
  if (!(s >= 0 && s <= kLongestDelaySeconds)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  const double waitMs = s * 1000;
  int64_t start = begin;
  int64_t previous = begin;
  for (;;) {
    const WaitStep step = DelayStep(&start, &previous, MillisecondClock(), waitMs);
    if (step.sleepMs > 0) Sleep(static_cast<uint32_t>(step.sleepMs));
    if (!step.again) return;
    CheckBetweenSlices();
  }
}

WaitStep RateStep(double* lastPass, double now, double intervalMs) {
  // First use, or the clock went back. A pass time up to one interval ahead is the pass that
  // was just made: the sleep before it is cut to whole milliseconds and may end a fraction of
  // a millisecond early. Resetting on that would let the next pass through at once and double
  // the rate.
  if (*lastPass == 0 || *lastPass > now + intervalMs) {
    *lastPass = now;
    return {0, false};
  }
  const double elapsed = now - *lastPass;
  if (elapsed < intervalMs) {
    const int32_t rest = RemainingMs(intervalMs - elapsed);
    if (rest >= 10) return {9, true};
    *lastPass += intervalMs;
    return {rest, false};
  }
  // On time (at most 16 ms late) the cadence holds; later, the loop is resynchronised.
  if (elapsed <= intervalMs + 16) {
    *lastPass += intervalMs;
  } else {
    *lastPass = now;
  }
  return {0, false};
}

void LimitRate(double f) {
  if (ErrorPending()) return;
  if (!(f > 0)) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  const double intervalMs = 1000 / f;
  if (intervalMs > kLongestRateIntervalMs) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  for (;;) {
    const WaitStep step =
        RateStep(&rateLastPass, static_cast<double>(MillisecondClock()), intervalMs);
    if (step.sleepMs > 0) Sleep(static_cast<uint32_t>(step.sleepMs));
    if (!step.again) return;
    CheckBetweenSlices();
  }
}

void ResetRateLimiter() {
  rateLastPass = 0;
}

}  // namespace runtime
