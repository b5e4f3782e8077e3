// DRAW strings, PAINT, CIRCLE, PSET and LINE on every screen mode: the address sanitizer sees
// any write outside a page; the page keeps its size; after DRAW, PAINT, CIRCLE, WINDOW and VIEW
// the pen is finite or the statement raised its error. (PSET and LINE put the pen where they
// are told, a non-finite point included; such a point maps to no pixel and draws nothing.)
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>

#include "fuzz_check.h"
#include "ground/ground_internal.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

bool Started() {
  StringStoreStartup();
  FontStartup();
  ScreenStartup();
  return true;
}

double AnyNumber(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return in.ConsumeFloatingPoint<double>();  // any value, infinities included
    case 1:
      return std::nan("");
    default:
      return in.ConsumeIntegralInRange<int>(-200, 800) + in.ConsumeProbability<double>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Started();
  (void)started;
  errorState.pendingError.store(0);
  FuzzedDataProvider in(data, size);
  static const int kModes[] = {1, 2, 7, 8, 9, 10, 11, 12, 13};
  ScreenStatement(kModes[in.ConsumeIntegralInRange<int>(0, 8)], 0, 0, 0, 0, 1);
  FUZZ_CHECK(!ErrorPending());
  const ScreenImage* page = writePage.image;
  const uint16_t width = page->width, height = page->height;

  for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
    const int kind = in.ConsumeIntegralInRange<int>(0, 6);
    switch (kind) {
      case 0:
      case 1: {
        const std::string commands = in.ConsumeRandomLengthString(120);
        FuzzString text(reinterpret_cast<const uint8_t*>(commands.data()), commands.size());
        DrawStatement(text.get());
        break;
      }
      case 2: {
        const double x = AnyNumber(in), y = AnyNumber(in), r = AnyNumber(in);
        const uint32_t colour = in.ConsumeIntegral<uint32_t>() % 300;
        const double start = in.ConsumeIntegralInRange<int>(-700, 700) / 100.0;
        const double end = in.ConsumeIntegralInRange<int>(-700, 700) / 100.0;
        const double aspect = in.ConsumeBool() ? AnyNumber(in) / 100.0 : 1.0;
        CircleStatement(x, y, r, colour, start, end, aspect, in.ConsumeIntegral<uint8_t>() & 31);
        break;
      }
      case 3: {
        const float x = static_cast<float>(AnyNumber(in)), y = static_cast<float>(AnyNumber(in));
        const uint32_t fill = in.ConsumeIntegral<uint32_t>() % 300;
        const uint32_t border = in.ConsumeIntegral<uint32_t>() % 300;
        PaintStatement(x, y, fill, border, in.ConsumeIntegral<uint8_t>() & 7);
        break;
      }
      case 5: {
        const float x = static_cast<float>(AnyNumber(in)), y = static_cast<float>(AnyNumber(in));
        const uint32_t colour = in.ConsumeIntegral<uint32_t>() % 300;
        const uint32_t passed = in.ConsumeIntegral<uint8_t>() & 3;
        if (in.ConsumeBool()) {
          PsetStatement(x, y, colour, passed);
        } else {
          PresetStatement(x, y, colour, passed);
        }
        break;
      }
      case 6: {
        const float x1 = static_cast<float>(AnyNumber(in)), y1 = static_cast<float>(AnyNumber(in));
        const float x2 = static_cast<float>(AnyNumber(in)), y2 = static_cast<float>(AnyNumber(in));
        const uint32_t colour = in.ConsumeIntegral<uint32_t>() % 300;
        const int32_t box = in.ConsumeIntegralInRange<int32_t>(-1, 3);
        const int32_t style = in.ConsumeIntegral<int32_t>();
        LineStatement(x1, y1, x2, y2, colour, box, style, in.ConsumeIntegral<uint8_t>() & 31);
        break;
      }
      default: {  // WINDOW and VIEW change how the pen maps to pixels
        if (in.ConsumeBool()) {
          WindowStatement(static_cast<float>(AnyNumber(in)), static_cast<float>(AnyNumber(in)),
                          static_cast<float>(AnyNumber(in)), static_cast<float>(AnyNumber(in)),
                          in.ConsumeIntegral<uint8_t>() & 3);
        } else {
          ViewStatement(
              in.ConsumeIntegralInRange<int>(-10, 700), in.ConsumeIntegralInRange<int>(-10, 500),
              in.ConsumeIntegralInRange<int>(-10, 700), in.ConsumeIntegralInRange<int>(-10, 500), 0,
              0, in.ConsumeIntegral<uint8_t>() & 15);
        }
        break;
      }
    }
    const bool failed = errorState.pendingError.exchange(0) != 0;
    page = writePage.image;
    FUZZ_CHECK(page->width == width && page->height == height);
    const bool penChecked = kind <= 4;  // not after PSET and LINE
    if (penChecked && !failed && !(std::isfinite(page->penX) && std::isfinite(page->penY)))
      std::fprintf(stderr, "statement %d left the pen at %g, %g\n", kind, page->penX, page->penY);
    if (penChecked && !failed) FUZZ_CHECK(std::isfinite(page->penX) && std::isfinite(page->penY));
    // A failed statement may leave the pen where it was; the next one starts from a finite pen.
    if (!std::isfinite(page->penX) || !std::isfinite(page->penY)) {
      writePage.image->penX = 0;
      writePage.image->penY = 0;
    }
  }
  return 0;
}
