// Text output speed on the 640 x 480 screen, as ratios in one run: scrolling the print area by
// one text row against a plain memmove of the same bytes, and a screenful of 80 x 29
// characters against a memset of the same cells.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

void FreshScreen12() {
  errorState.pendingError.store(0);
  FontStartup();
  StringStoreStartup();
  ScreenStartup();
  ScreenStatement(12, 0, 0, 0, 0, 1);
}

// The operation and its baseline measured in alternating rounds of at least 0.05 s each; the
// best round of each counts, so that a busy machine slows neither side more than the other.
template <typename Op, typename Base>
void Compare(benchmark::State& state, Op op, Base base) {
  double best = 1e9;
  double bestBase = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 6; ++round) {
      best = std::min(best, SecondsPerCall(op, 0.05));
      bestBase = std::min(bestBase, SecondsPerCall(base, 0.05));
    }
  }
  state.counters["us"] = best * 1e6;
  state.counters["baseline_us"] = bestBase * 1e6;
  state.counters["ratio"] = best / bestBase;
}

// NewLine on the last row of the 29-row print area: one block move of 28 text rows
// (28 x 16 x 640 bytes) and the fill of one row, against the block move alone.
void ScrollPrintArea640x480(benchmark::State& state) {
  FreshScreen12();
  ScreenImage* page = writePage.image;
  for (size_t i = 0; i < 640u * 480u; ++i) page->pixels[i] = static_cast<uint8_t>(i * 7 % 16);
  const size_t moved = static_cast<size_t>(28) * 16 * 640;
  std::vector<uint8_t> copy(page->pixels, page->pixels + 640 * 480);
  Compare(
      state,
      [&] {
        page->cursorRow = 29;
        NewLine();
      },
      [&] {
        std::memmove(copy.data(), copy.data() + 16 * 640, moved);
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(ScrollPrintArea640x480)->Iterations(1)->Unit(benchmark::kMicrosecond);

// 29 rows of 80 characters printed with the 8 x 16 font, against a memset of the same
// 29 x 16 x 640 bytes.
void ScreenfulOfText640x480(benchmark::State& state) {
  FreshScreen12();
  std::string line;
  for (int i = 0; i < 80; ++i) line += static_cast<char>('!' + i % 90);
  std::vector<uint8_t> cells(static_cast<size_t>(29) * 16 * 640);
  Compare(
      state,
      [&] {
        for (int row = 1; row <= 29; ++row) {
          LocateStatement(row, 1, 0, 0, 0, 3);
          PrintBytes(reinterpret_cast<const uint8_t*>(line.data()), 80, false);
        }
      },
      [&] {
        std::memset(cells.data(), 7, cells.size());
        benchmark::DoNotOptimize(cells.data());
      });
}
BENCHMARK(ScreenfulOfText640x480)->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
