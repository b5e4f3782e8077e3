// Graphics frames: palette pages (a frame only on change) and 32-bit pages (every call).
#include <cstdlib>
#include <cstring>

#include "display/display_internal.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "screen/screen.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace runtime {

#if defined(__SANITIZE_THREAD__)
void LivePageReads::Begin() {
  if (active) return;
  AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
  AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
  active = true;
}
void LivePageReads::End() {
  if (!active) return;
  AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
  AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
  active = false;
}
#else
void LivePageReads::Begin() {
  active = true;
}
void LivePageReads::End() {
  active = false;
}
#endif

LivePageReads::LivePageReads() {
  Begin();
}
LivePageReads::~LivePageReads() {
  End();
}

void ConvertPaletteIndices(const uint8_t* indices, int64_t count, const uint32_t* palette,
                           uint32_t* out) {
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) {
    out[i] = palette[indices[i]];
    out[i + 1] = palette[indices[i + 1]];
    out[i + 2] = palette[indices[i + 2]];
    out[i + 3] = palette[indices[i + 3]];
  }
  for (; i < count; ++i) out[i] = palette[indices[i]];
}

void BuildPaletteFrame(const ScreenImage* page, FrameSize size) {
  FrameBuilderState& b = frameBuilder;
  LivePageReads livePage;
  const int32_t entries = page->bitsPerPixel >= 8 ? 256 : 1 << page->bitsPerPixel;
  // The palette in effect for this frame. Mode 10 shows its four attributes as pseudo-colours
  // that alternate about every half second; they are resolved here rather than written back
  // into the page's palette, which belongs to the program thread.
  uint32_t palette[256];
  std::memcpy(palette, page->palette, sizeof palette);
  if (page->mode == 10) {
    const int32_t phase = (MillisecondClock() & 512) ? 1 : 0;
    for (int32_t i = 0; i < 4; ++i) {
      const uint32_t pseudo = palette[i + 4];
      palette[i] = pseudo < 9 ? monoBlinkTable[pseudo][phase] : 0;
    }
  }
  const int64_t n = static_cast<int64_t>(page->width) * page->height;
  if (n == b.previousPixelsSize && b.previousPixels != nullptr) {
    if (previousFrameValid.load(std::memory_order_relaxed) != 0 &&
        std::memcmp(b.previousPixels, page->pixels, n) == 0 &&
        std::memcmp(b.previousGraphicsPalette, palette, entries * sizeof(uint32_t)) == 0) {
      return;  // unchanged: no frame
    }
  } else {
    uint8_t* grown = static_cast<uint8_t*>(std::realloc(b.previousPixels, n > 0 ? n : 1));
    if (grown == nullptr) CriticalErrorExit("Out of memory", "Critical Error #7");
    b.previousPixels = grown;
    b.previousPixelsSize = n;
  }
  std::memcpy(b.previousPixels, page->pixels, n);
  livePage.End();  // the page is no longer read; taking a slot may end the process
  FrameSlot* slot = TakeFrameSlot(size.width, size.height);
  std::memcpy(b.previousGraphicsPalette, palette, entries * sizeof(uint32_t));
  // Indices are stored ANDed with colourMask, so entries beyond the mode's count are never
  // looked up; the whole copy is used so a stray index still maps to a defined colour.
  std::memcpy(b.previousGraphicsPalette + entries, palette + entries,
              (256 - entries) * sizeof(uint32_t));
  ConvertPaletteIndices(b.previousPixels, n, b.previousGraphicsPalette, slot->slotPixels);
  PublishFrame(slot);
}

void BuildTrueColourFrame(const ScreenImage* page, FrameSize size) {
  FrameSlot* slot = TakeFrameSlot(size.width, size.height);
  LivePageReads livePage;
  std::memcpy(slot->slotPixels, page->pixels, slot->slotBytes);
  PublishFrame(slot);
}

void ForgetPreviousFrame() {
  FrameBuilderState& b = frameBuilder;
  std::free(b.previousCells);
  std::free(b.previousPixels);
  for (TextBlockRecord& record : b.textBlocks) std::free(record.cells);
  b = FrameBuilderState{};
}

}  // namespace runtime
