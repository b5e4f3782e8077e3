// Frame-builder speed: incremental text frames against a full 640 x 400 text frame, and the
// 640 x 480 palette conversion against a memcpy of the frame's bytes (ratios in one run).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "display/display_internal.h"
#include "screen/screen_internal.h"

using namespace runtime;

namespace {

// A page record over memory of its own (the screen subsystem is not started).
struct BenchPage {
  // Value-initialised, so fields the constructor does not set start at zero.
  ScreenImage image{};
  std::vector<uint8_t> memory;
  uint32_t palette[256];

  // Mode 0 builds a text page with 2 bytes per cell; any other mode gets 1 byte per pixel.
  BenchPage(int width, int height, int mode, int bits) {
    image.valid = 1;
    image.mode = static_cast<uint16_t>(mode);
    image.width = static_cast<uint16_t>(width);
    image.height = static_cast<uint16_t>(height);
    image.bitsPerPixel = static_cast<uint8_t>(bits);
    image.bytesPerPixel = mode == 0 ? 2 : 1;
    image.isText = mode == 0;
    image.font = 16;
    image.cursorCol = 1;
    image.cursorRow = 1;
    image.cursorStart = 4;
    image.cursorStop = 4;
    memory.resize(static_cast<size_t>(width) * height * image.bytesPerPixel);
    // Text memory alternates a character and the attribute 0x17: bytes 0, 1, 2 hold 'A', 0x17,
    // 'B'. Graphics bytes are i * 7 % 16, so byte 3 holds 5, and every value stays in 0 to 15.
    for (size_t i = 0; i < memory.size(); ++i) {
      memory[i] = mode == 0 ? static_cast<uint8_t>(i % 2 ? 0x17 : 'A' + i / 2 % 26)
                            : static_cast<uint8_t>(i * 7 % 16);
    }
    // Entry i is an opaque grey with i in each channel: entry 16 gives 0xFF101010.
    for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (i * 0x010101u);
    // The image points at this object's own palette and buffer, so a copy of the object would
    // still point at the original.
    image.palette = palette;
    image.pixels = memory.data();
  }
};

// Called before each measurement, so that frames built by an earlier measurement do not carry over
// into the next one.
void FreshRing() {
  FontStartup();
  ResetFrameRing();
  ResetFrameBuilder();
}

// Each side of a ratio is measured over at least this many seconds.
constexpr double kMeasureSeconds = 0.2;

// The baseline of the text benchmarks: a whole 640 x 400 text frame built from scratch.
double FullTextFrameSeconds(BenchPage& page) {
  FreshRing();
  return SecondsPerCall(
      [&] {
        // Clearing the flag before each build means every call builds the frame from scratch,
        // which is what the baseline measures.
        previousFrameValid.store(0);
        BuildFrameFrom(&page.image);
        MarkOlderFramesSeen();
      },
      kMeasureSeconds);
}

void TextUnchanged(benchmark::State& state) {
  // 80 x 25 cells with the 16-pixel font make the 640 x 400 frame.
  BenchPage page(80, 25, 0, 16);
  const double full = FullTextFrameSeconds(page);
  FreshRing();
  // This first build makes the previous frame valid, so that the timed calls see a page with no
  // changes since that frame.
  BuildFrameFrom(&page.image);
  MarkOlderFramesSeen();
  auto call = [&] {
    BuildFrameFrom(&page.image);
    MarkOlderFramesSeen();
  };
  for (auto _ : state) call();
  // The ratio comes from a separate timed run of the same call, not from the benchmark's own loop;
  // a value below 1 means the incremental build is cheaper.
  state.counters["vs_full_frame"] = SecondsPerCall(call, kMeasureSeconds) / full;
}
BENCHMARK(TextUnchanged);

void TextOneCellChanged(benchmark::State& state) {
  BenchPage page(80, 25, 0, 16);
  const double full = FullTextFrameSeconds(page);
  FreshRing();
  BuildFrameFrom(&page.image);
  MarkOlderFramesSeen();
  uint8_t code = 'a';
  auto call = [&] {
    // The character byte of row 12, column 40 counted from zero: 2 * (12 * 80 + 40) = 2000.
    // Toggling it between 'a' and 'b' makes every build see exactly one changed cell.
    page.memory[2 * (12 * 80 + 40)] = code;
    code = code == 'a' ? 'b' : 'a';
    BuildFrameFrom(&page.image);
    MarkOlderFramesSeen();
  };
  for (auto _ : state) call();
  state.counters["vs_full_frame"] = SecondsPerCall(call, kMeasureSeconds) / full;
}
BENCHMARK(TextOneCellChanged);

void FullTextFrame(benchmark::State& state) {
  BenchPage page(80, 25, 0, 16);
  FreshRing();
  for (auto _ : state) {
    // Done on each iteration, as in FullTextFrameSeconds, so that no iteration can reuse the frame
    // before it.
    previousFrameValid.store(0);
    BuildFrameFrom(&page.image);
    MarkOlderFramesSeen();
  }
}
BENCHMARK(FullTextFrame);

void PaletteConversion640x480(benchmark::State& state) {
  // 640 x 480 page in mode 12 with 4 bits per pixel: 307,200 index bytes.
  BenchPage page(640, 480, 12, 4);
  std::vector<uint32_t> out(640 * 480);
  // 4 bytes per output pixel, 1,228,800 bytes, the same size as the converted frame.
  std::vector<uint8_t> copy(out.size() * 4);
  const double memcpySeconds = SecondsPerCall(
      [&] {
        std::memcpy(copy.data(), out.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
      },
      kMeasureSeconds);
  auto call = [&] {
    // Each call converts all 307,200 indices through the grey palette into out.
    ConvertPaletteIndices(page.memory.data(), static_cast<int64_t>(out.size()), page.palette,
                          out.data());
    benchmark::DoNotOptimize(out.data());
  };
  for (auto _ : state) call();
  state.counters["vs_memcpy"] = SecondsPerCall(call, kMeasureSeconds) / memcpySeconds;
}
BENCHMARK(PaletteConversion640x480);

void PaletteFrame640x480Changed(benchmark::State& state) {
  BenchPage page(640, 480, 12, 4);
  std::vector<uint8_t> copy(640 * 480 * 4), source(copy.size());
  const double memcpySeconds = SecondsPerCall(
      [&] {
        std::memcpy(copy.data(), source.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
      },
      kMeasureSeconds);
  // The ring is reset only after the memcpy timing. No build primes it first, so the first timed
  // call has no earlier frame to build against.
  FreshRing();
  uint8_t colour = 1;
  auto call = [&] {
    // Pixel 1000 alternates between 1 and 2, so each build sees one changed pixel.
    page.memory[1000] = colour;
    colour = colour == 1 ? 2 : 1;
    BuildFrameFrom(&page.image);
    MarkOlderFramesSeen();
  };
  for (auto _ : state) call();
  state.counters["vs_memcpy"] = SecondsPerCall(call, kMeasureSeconds) / memcpySeconds;
}
BENCHMARK(PaletteFrame640x480Changed);

}  // namespace
