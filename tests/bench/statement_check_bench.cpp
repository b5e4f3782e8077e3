// Cost of the per-statement step with nothing pending, against the same loop reading a plain
// variable. Both loops run in the same benchmark iteration; the ratio (goal: at most 1.2) is
// a counter.
#include <benchmark/benchmark.h>

#include "bench_timing.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"

using namespace runtime;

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

void BM_StatementCheckVersusPlainRead(benchmark::State& state) {
  BestSeconds best;
  for (auto _ : state) AlternatingRound(&best, CheckedLoop, PlainLoop);
  const double checked = best.op;
  const double plain = best.base;
  state.counters["checked_ns_per_stmt"] = checked / kStatements * 1e9;
  state.counters["plain_ns_per_stmt"] = plain / kStatements * 1e9;
  state.counters["ratio"] = checked / plain;
}
BENCHMARK(BM_StatementCheckVersusPlainRead)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
