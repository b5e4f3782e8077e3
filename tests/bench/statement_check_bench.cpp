// Cost of the per-statement step with nothing pending, against the same loop reading a plain
// variable. Both loops run in the same benchmark iteration; the ratio (goal: at most 1.2) is
// a counter.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>

#include "core/core.h"

namespace {

constexpr int64_t kStatements = 10000000;

// The baseline's flag: an ordinary (non-atomic) variable, read once per statement. volatile
// keeps the compiler from reading it once for the whole loop, as it must for eventPending.
volatile int32_t plainPending = 0;

// Stands in for a statement's own work: one dependent add per statement.
int64_t CheckedLoop() {
  int64_t sum = 0;
  for (int64_t i = 0; i < kStatements; ++i) {
    sum += i;
    benchmark::DoNotOptimize(sum);
    STMT_CHECK(100);
  }
  return sum;
}

int64_t PlainLoop() {
  int64_t sum = 0;
  for (int64_t i = 0; i < kStatements; ++i) {
    sum += i;
    benchmark::DoNotOptimize(sum);
    if (plainPending != 0) [[unlikely]]
      StatementCheck(100);
  }
  return sum;
}

// Processor time of this thread: time the machine's other work takes from us is not counted.
double ThreadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double SecondsOf(int64_t (*loop)()) {
  double start = ThreadSeconds();
  benchmark::DoNotOptimize(loop());
  return ThreadSeconds() - start;
}

void BM_StatementCheckVersusPlainRead(benchmark::State& state) {
  // The fastest run of each loop: on a shared machine the slower runs measure interference.
  double checked = 1e9;
  double plain = 1e9;
  for (auto _ : state) {
    // Alternate the order so that neither loop always runs on a warm or cold core.
    plain = std::min(plain, SecondsOf(PlainLoop));
    checked = std::min(checked, SecondsOf(CheckedLoop));
    checked = std::min(checked, SecondsOf(CheckedLoop));
    plain = std::min(plain, SecondsOf(PlainLoop));
  }
  state.counters["checked_ns_per_stmt"] = checked / kStatements * 1e9;
  state.counters["plain_ns_per_stmt"] = plain / kStatements * 1e9;
  state.counters["ratio"] = checked / plain;
}
BENCHMARK(BM_StatementCheckVersusPlainRead)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
