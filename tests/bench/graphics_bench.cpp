// LINE: 1,000 random lines on the 640 x 480 page, against the same number of pixel stores made
// by a plain loop into a buffer of the same size, measured in the same run (ratio counter).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "bench_timing.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"

using namespace runtime;

namespace {

constexpr int kLines = 1000;

struct Line {
  float x1, y1, x2, y2;
  uint32_t colour;
};

void LinesVersusPixelStores(benchmark::State& state) {
  FontStartup();
  ScreenStartup();
  ScreenStatement(12, 0, 0, 0, 0, 1);
  std::mt19937 rng(12345);
  std::vector<Line> lines(kLines);
  int64_t pixels = 0;  // pixels the lines plot (all lie on the page)
  for (Line& l : lines) {
    l = {float(rng() % 640), float(rng() % 480), float(rng() % 640), float(rng() % 480),
         uint32_t(rng() % 16)};
    pixels += std::max(std::abs(int(l.x2 - l.x1)), std::abs(int(l.y2 - l.y1))) + 1;
  }
  std::vector<uint8_t> plain(640 * 480);
  double lineSeconds = 0, plainSeconds = 0;
  for (auto _ : state) {
    double t = ThreadSeconds();
    for (const Line& l : lines) LineStatement(l.x1, l.y1, l.x2, l.y2, l.colour, 0, 0, 9);
    lineSeconds += ThreadSeconds() - t;
    benchmark::DoNotOptimize(writePage.image->pixels);
    t = ThreadSeconds();
    // The baseline stores the same number of pixels, scattered over the page like line pixels.
    uint32_t at = 0;
    for (int64_t i = 0; i < pixels; ++i) {
      plain[at] = static_cast<uint8_t>(i & 15);
      at += 641;
      if (at >= plain.size()) at -= static_cast<uint32_t>(plain.size());
    }
    benchmark::DoNotOptimize(plain.data());
    plainSeconds += ThreadSeconds() - t;
  }
  state.counters["pixels"] = double(pixels);
  state.counters["line_us"] = lineSeconds * 1e6 / double(state.iterations());
  state.counters["plain_us"] = plainSeconds * 1e6 / double(state.iterations());
  state.counters["ratio"] = plainSeconds > 0 ? lineSeconds / plainSeconds : 0;
  if (ErrorPending()) state.SkipWithError("a runtime error was raised");
}
BENCHMARK(LinesVersusPixelStores)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
