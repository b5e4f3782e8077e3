// Method 2 of the analysis program with 20,000 increments printing its table on the 640 x 480
// screen, against memmove of the scrolled print area 20,000 times measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/program.h"
#include "bench_timing.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

constexpr int kIncrements = 20000;
// The print area of SCREEN 12 is text rows 1 to 29; a scroll moves rows 2 to 29 up one row.
constexpr size_t kScrolledBytes = size_t(640) * 16 * 28;

void StartRuntimeOnce() {
  static bool started = false;
  if (started) return;
  FontStartup();
  StringStoreStartup();
  ScreenStartup();
  started = true;
}

// Line (0,0), (10,1), (20,0); one 100 kN axle at offset 0; travel 0 to 20.
void SetUpTravel() {
  using namespace trevana;
  ScreenStatement(12, 0, 0, 0, 0, 1);
  DeclareProgramData();
  program.mark = TemporaryMark();
  ProgramVariables& v = *program.v;
  v.ilCount = 3;
  Store(program.ilX, 1, 0);
  Store(program.ilY, 1, 0);
  Store(program.ilX, 2, 10);
  Store(program.ilY, 2, 1);
  Store(program.ilX, 3, 20);
  Store(program.ilY, 3, 0);
  v.axleCount = 1;
  Store(program.axleX, 1, 0);
  Store(program.axleP, 1, 100);
  v.startPos = 0;
  v.finishPos = 20;
  v.incrementCount = kIncrements;
  v.increment = Quotient(Difference(v.finishPos, v.startPos), v.incrementCount);
  v.maxEffect = 0;
}

// The placements the travel makes: the table's row count.
int64_t TravelRows() {
  using namespace trevana;
  const ProgramVariables& v = *program.v;
  int64_t rows = 0;
  for (float pos = v.startPos;;) {
    ++rows;
    const float next = Sum(pos, v.increment);
    const bool ends = TravelEnds(pos, next, v.increment, v.finishPos);
    pos = next;
    if (ends) return rows;
  }
}

double MemmoveSeconds(std::vector<uint8_t>& page) {
  const double start = ThreadSeconds();
  for (int n = 0; n < kIncrements; ++n) {
    std::memmove(page.data(), page.data() + 640 * 16, kScrolledBytes);
    benchmark::ClobberMemory();
  }
  return ThreadSeconds() - start;
}

void BM_TravelTable20000(benchmark::State& state) {
  StartRuntimeOnce();
  std::vector<uint8_t> page(size_t(640) * 480, 7);
  double tableSeconds = 0, memmoveSeconds = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetUpTravel();
    memmoveSeconds += MemmoveSeconds(page);
    state.ResumeTiming();
    rows += TravelRows();
    const double start = ThreadSeconds();
    trevana::TravelTable();
    tableSeconds += ThreadSeconds() - start;
  }
  state.counters["rows_per_second"] = double(rows) / tableSeconds;
  state.counters["table_ms"] = 1000 * tableSeconds / double(state.iterations());
  state.counters["memmove_ms"] = 1000 * memmoveSeconds / double(state.iterations());
  state.counters["ratio_to_memmove"] = tableSeconds / memmoveSeconds;
}
BENCHMARK(BM_TravelTable20000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
