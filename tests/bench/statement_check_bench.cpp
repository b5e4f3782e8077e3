// Cost of the per-statement step with nothing pending, against the same loop reading a plain
// variable. Both loops run in the same benchmark iteration; the ratio is a counter.
#include <benchmark/benchmark.h>

#include <chrono>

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
    if (plainPending != 0) [[unlikely]] StatementCheck(100);
  }
  return sum;
}

double SecondsOf(int64_t (*loop)()) {
  auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(loop());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StatementCheckVersusPlainRead(benchmark::State& state) {
  double checked = 0;
  double plain = 0;
  for (auto _ : state) {
    // Alternate the order so that neither loop always runs on a warm or cold core.
    plain += SecondsOf(PlainLoop);
    checked += SecondsOf(CheckedLoop);
    checked += SecondsOf(CheckedLoop);
    plain += SecondsOf(PlainLoop);
  }
  double runs = static_cast<double>(state.iterations()) * 2;
  state.counters["checked_ns_per_stmt"] = checked / runs / kStatements * 1e9;
  state.counters["plain_ns_per_stmt"] = plain / runs / kStatements * 1e9;
  state.counters["ratio"] = checked / plain;
}
BENCHMARK(BM_StatementCheckVersusPlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
