// Benchmark support: the clocks the speed ratios are measured with, and the best-of-rounds
// comparison of an operation against its baseline.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <type_traits>

// Processor time of this thread: time the machine's other work takes from us is not counted,
// so the load of other processes cancels out of a ratio.
inline double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Thread processor seconds of one call of loop (a result it returns is kept from the optimiser).
template <typename Loop>
double ThreadSecondsOf(Loop loop) {
  const double start = ThreadSeconds();
  if constexpr (std::is_void_v<decltype(loop())>) {
    loop();
  } else {
    benchmark::DoNotOptimize(loop());
  }
  return ThreadSeconds() - start;
}

// The fastest run of an operation and of its baseline: on a shared machine the slower runs
// measure interference.
struct BestSeconds {
  double op = 1e9;    // fastest run of the operation measured
  double base = 1e9;  // fastest run of its baseline
};

// One round of base, op, op, base: alternating the order so that neither side always runs on a
// warm or cold core.
template <typename Op, typename Base>
void AlternatingRound(BestSeconds* best, Op op, Base base) {
  best->base = std::min(best->base, ThreadSecondsOf(base));
  best->op = std::min(best->op, ThreadSecondsOf(op));
  best->op = std::min(best->op, ThreadSecondsOf(op));
  best->base = std::min(best->base, ThreadSecondsOf(base));
}

// Wall seconds per call of fn, measured over at least minSeconds (calls made 16 at a time).
template <typename Fn>
double SecondsPerCall(Fn fn, double minSeconds) {
  using Clock = std::chrono::steady_clock;
  int64_t calls = 0;
  const auto start = Clock::now();
  std::chrono::duration<double> elapsed{};
  do {
    for (int i = 0; i < 16; ++i) fn();
    calls += 16;
    elapsed = Clock::now() - start;
  } while (elapsed.count() < minSeconds);
  return elapsed.count() / static_cast<double>(calls);
}
