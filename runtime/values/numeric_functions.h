// Numeric functions: LOG, EXP, RND and the seed words behind it (RANDOMIZE's prompt is a
// display statement, see display/randomize.h), TIMER, and the two waiting statements
// DelaySeconds and LimitRate. (Rounding to integers and FIX live in values.h.)
//
// The waits sleep in slices of at most 9 ms and run the statement check (line 0) between
// slices when eventPending is set, so that Pause, Break, traps and the shutdown are served
// while they wait. Program thread only.
#pragma once

#include <cstdint>

#include "ground/ground.h"

namespace runtime {

// ---- LOG and EXP
// ---------------------------------------------------------------------------------

// LOG: error 5 and 0 for 0 or a negative argument.
double LogFunction(double x);
long double LogExtended(long double x);
// EXP: error 6 and 0 above the limit (88.02969 for a DOUBLE argument, 709.782712893 for an
// extended one) and for a not-a-number argument.
double ExpFunction(double x);
long double ExpExtended(long double x);

// ---- RND and the seed
// ----------------------------------------------------------------------------

inline constexpr uint32_t initialRandomSeed = 327680;  // hexadecimal 50000

struct RandomState {
  uint32_t seed = initialRandomSeed;        // 24-bit generator state
  uint32_t secondSeed = initialRandomSeed;  // low 8 bits for RANDOMIZE USING
};
extern RandomState randomState;

// RND[(x)]: xPassed 0 counts as x = 1. x = 0 repeats the last number, a negative x reseeds from
// its bit pattern before the step. A SINGLE in [0, 1); 0 while an error is pending. (The plain
// step is inline, below; RndGeneral does everything.)
[[gnu::always_inline]] inline float RndFunction(float x, int32_t xPassed);
float RndGeneral(float x, int32_t xPassed);
inline constexpr uint32_t randomMultiplier = 0xFD43FD;  // 16,598,013
inline constexpr uint32_t randomIncrement = 0xC39EC3;   // 12,820,163
// RANDOMIZE v, RANDOMIZE USING v: the seed from the upper half of v's bit pattern; the low 8
// bits from the current seed, or from the second word with USING.
void RandomizeFromValue(double v, bool usingSecondWord);
// RANDOMIZE's prompt answer: the seed from the low 16 bits of n and the current seed's low 8.
void RandomizeFromInteger(int32_t n);
// RUN's screen reset: both seed words back to their start value.
void ResetRandomSeed();

// ---- TIMER
// ---------------------------------------------------------------------------------------

// TIMER[(accuracy)]: seconds since midnight; without an accuracy in 1/18.2 s steps (SINGLE
// precision), with one in its multiples. Error 5 and 0 for an accuracy not above 0.
double TimerFunction(double accuracy, int32_t accuracyPassed);
// The same for a given time of day in milliseconds (pure apart from the error).
double TimerAt(int64_t timeOfDayMs, double accuracy, int32_t accuracyPassed);

// ---- Waiting
// -------------------------------------------------------------------------------------

// Waits s seconds of wall time. Error 5 below 0 or above 2,147,483.647.
void DelaySeconds(double s);
// Holds a loop to f passes per second. Error 5 for f not above 0 or an interval above 60 s.
void LimitRate(double f);
// Forgets the rate limiter's last pass (tests).
void ResetRateLimiter();

// One decision of a wait loop: sleep sleepMs (0: none), then stop, or run the statement check
// and decide again.
struct WaitStep {
  int32_t sleepMs;
  bool again;
};
// DelaySeconds' loop at clock reading now, for a wait of waitMs from *start (moved when the
// clock went back below *previous, so the time already waited is kept).
WaitStep DelayStep(int64_t* start, int64_t* previous, int64_t now, double waitMs);
// LimitRate's loop at clock reading now for the interval, updating *lastPass.
WaitStep RateStep(double* lastPass, double now, double intervalMs);

// RND is called in tight loops: the plain step (no argument, or a positive one) is inline.
[[gnu::always_inline]] inline float RndFunction(float x, int32_t xPassed) {
  if ((xPassed == 0 || x > 0) && !ErrorPending()) [[likely]] {
    const uint32_t seed = (randomState.seed * randomMultiplier + randomIncrement) & 0xFFFFFF;
    randomState.seed = seed;
    return static_cast<float>(seed) * (1.0f / 16777216.0f);
  }
  return RndGeneral(x, xPassed);
}

}  // namespace runtime
