// The frame ring and the frame builder: turns the displayed page into 32-bit frames.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "display/display_internal.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "screen/screen.h"

namespace runtime {

FrameSlot frameRing[kFrameRingSlots + 1];
std::atomic<int32_t> oldestSlot{0};
std::atomic<int32_t> newestSlot{0};

std::atomic<int32_t> windowHidden{0};
std::atomic<int32_t> frameDone{0};
std::atomic<uint32_t> frameCounter{0};
std::atomic<int32_t> previousFrameValid{0};
std::atomic<uint32_t> framesBuilt{0};
std::atomic<int32_t> presentWake{0};

void WakePresenter() {
  presentWake.fetch_add(1, std::memory_order_release);
  WakeWord(&presentWake);
}
std::atomic<void (*)(const ScreenImage*)> displayPageObserver{nullptr};

// Frame-builder memory: only the frame builder's thread touches it (the frame thread, or the
// program thread while automatic display is off).
FrameBuilderState frameBuilder;

namespace {

// True when slot is newestSlot or one of the three slots before it.
bool AmongFourNewest(int32_t slot, int32_t newest) {
  int32_t s = newest;
  for (int i = 0; i < 4; ++i) {
    if (slot == s) return true;
    s = PreviousSlot(s);
  }
  return false;
}

// Releases seen frames from the oldest end, keeping the four newest. The last seen frame
// before those four is kept when its block has the size of the next frame, so that the next
// frame can reuse it instead of allocating.
void FreeSeenFrames(int32_t bytesWanted) {
  int32_t newest = newestSlot.load(std::memory_order_relaxed);
  int32_t oldest = oldestSlot.load(std::memory_order_relaxed);
  while (oldest != 0 && !AmongFourNewest(oldest, newest) &&
         frameRing[oldest].slotSeen.load(std::memory_order_acquire)) {
    FrameSlot& slot = frameRing[oldest];
    if (AmongFourNewest(NextSlot(oldest), newest) && slot.slotBytes == bytesWanted) break;
    std::free(slot.slotPixels);
    slot.slotPixels = nullptr;
    oldest = NextSlot(oldest);
    oldestSlot.store(oldest, std::memory_order_release);
  }
}

// The end of every builder call that draws: acknowledge a pause request that came meanwhile,
// turn a one-shot frame (autoDisplay -1) back into manual display, report completion.
void FinishBuilderCall() {
  if (displayPause.load(std::memory_order_acquire) == 1) {
    displayPause.store(2, std::memory_order_release);
    Sleep(0);
  }
  if (autoDisplay.load(std::memory_order_relaxed) == -1) {
    autoDisplay.store(0, std::memory_order_relaxed);
  }
  frameDone.store(1, std::memory_order_release);
}

}  // namespace

bool RingIsFull() {
  int32_t newest = newestSlot.load(std::memory_order_relaxed);
  int32_t oldest = oldestSlot.load(std::memory_order_relaxed);
  return oldest != 0 && NextSlot(newest) == oldest;
}

FrameSlot* TakeFrameSlot(int32_t width, int32_t height) {
  int32_t newest = newestSlot.load(std::memory_order_relaxed);
  int32_t number = NextSlot(newest);
  FrameSlot& slot = frameRing[number];
  if (slot.slotPixels != nullptr) {
    // The slot after the newest frame must be empty; anything else means the ring's
    // bookkeeping is corrupt and no frame can be trusted.
    EndProcess(kRingBrokenExitStatus);
  }
  int32_t bytes = width * height * 4;
  slot.slotWidth = width;
  slot.slotHeight = height;
  slot.slotBytes = bytes;
  slot.slotSeen.store(0, std::memory_order_relaxed);
  slot.slotDrawn.store(0, std::memory_order_relaxed);
  int32_t oldest = oldestSlot.load(std::memory_order_relaxed);
  if (oldest != 0 && !AmongFourNewest(oldest, newest) &&
      frameRing[oldest].slotSeen.load(std::memory_order_acquire) &&
      frameRing[oldest].slotBytes == bytes) {
    slot.slotPixels = frameRing[oldest].slotPixels;
    frameRing[oldest].slotPixels = nullptr;
    std::swap(frameBuilder.textBlocks[number], frameBuilder.textBlocks[oldest]);
    frameBuilder.textBlocks[oldest].valid = false;
    oldestSlot.store(NextSlot(oldest), std::memory_order_release);
  } else {
    frameBuilder.textBlocks[number].valid = false;
    slot.slotPixels = static_cast<uint32_t*>(std::malloc(bytes > 0 ? bytes : 4));
    if (slot.slotPixels == nullptr) {
      CriticalErrorExit("Out of memory", "Critical Error #7");
    }
  }
  return &slot;
}

void PublishFrame(FrameSlot* slot) {
  int32_t number = static_cast<int32_t>(slot - frameRing);
  previousFrameValid.store(1, std::memory_order_relaxed);
  newestSlot.store(number, std::memory_order_release);
  if (oldestSlot.load(std::memory_order_relaxed) == 0) {
    oldestSlot.store(number, std::memory_order_release);
  }
  framesBuilt.store(framesBuilt.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  WakePresenter();
}

FrameSize FrameSizeOf(const ScreenImage* page) {
  if (page->mode == 0) {
    // Only the built-in fonts can reach a text page; anything else has no cell size.
    if (page->font < 0 || page->font >= kFontTableSize) return {0, 0};
    return {page->width * fontWidth[page->font], page->height * fontHeight[page->font]};
  }
  return {page->width, page->height};
}

namespace {

// screenLayoutChanges as the builder last saw it (builder only).
uint32_t layoutChangesBuilt = 0;

// One builder call. With takeDisplayPage the page is read only after the pause handshake:
// a pointer taken before it may point into a table that the program thread has since
// moved or freed.
void BuildFrameOf(ScreenImage* page, bool takeDisplayPage) {
  if (displayPause.load(std::memory_order_acquire) == 1) {
    displayPause.store(2, std::memory_order_release);
    Sleep(0);
  }
  // Pages replaced, resized or given another font since the last frame: build it whole.
  const uint32_t layout = screenLayoutChanges.load(std::memory_order_acquire);
  if (layout != layoutChangesBuilt) {
    previousFrameValid.store(0, std::memory_order_relaxed);
    layoutChangesBuilt = layout;
  }
  if (windowHidden.load(std::memory_order_relaxed) != 0) {
    frameDone.store(1, std::memory_order_release);
    return;
  }
  const bool running = displayPause.load(std::memory_order_acquire) == 0;
  if (running && takeDisplayPage) page = displayPage.image.load(std::memory_order_acquire);
  if (running && page != nullptr) {
    if (auto observe = displayPageObserver.load(std::memory_order_acquire)) observe(page);
    FrameSize size = FrameSizeOf(page);
    if (size.width <= 0 || size.height <= 0 ||
        (page->mode != 0 && page->palette == nullptr && page->bitsPerPixel != 32)) {
      FinishBuilderCall();  // nothing that can be shown
      return;
    }
    FreeSeenFrames(size.width * size.height * 4);
    if (RingIsFull()) {
      frameDone.store(1, std::memory_order_release);
      return;
    }
    if (page->mode == 0) {
      BuildTextFrame(page, size);
    } else if (page->bitsPerPixel == 32) {
      BuildTrueColourFrame(page, size);
    } else {
      BuildPaletteFrame(page, size);
    }
  }
  FinishBuilderCall();
}

}  // namespace

void BuildFrameFrom(ScreenImage* page) {
  BuildFrameOf(page, false);
}

void BuildFrame() {
  BuildFrameOf(nullptr, true);
}

void DisplayNow() {
  if (autoDisplay.load(std::memory_order_relaxed) != 0) {
    frameDone.store(0, std::memory_order_relaxed);
    // The frame thread builds within about 32 ms; the shutdown stops it, so stop waiting
    // then (the caller parks at its next check).
    while (frameDone.load(std::memory_order_acquire) == 0 &&
           exitInProgress.load(std::memory_order_relaxed) == 0) {
      Sleep(1);
    }
    return;
  }
  BuildFrame();
}

int32_t MarkOlderFramesSeen() {
  int32_t oldest = oldestSlot.load(std::memory_order_acquire);
  if (oldest == 0) return 0;
  int32_t newest = newestSlot.load(std::memory_order_acquire);
  for (int32_t s = oldest; s != newest; s = NextSlot(s)) {
    frameRing[s].slotSeen.store(1, std::memory_order_release);
  }
  return newest;
}

void ResetFrameRing() {
  for (int32_t i = 0; i <= kFrameRingSlots; ++i) {
    FrameSlot& slot = frameRing[i];
    std::free(slot.slotPixels);
    slot.slotPixels = nullptr;
    slot.slotWidth = 0;
    slot.slotHeight = 0;
    slot.slotBytes = 0;
    slot.slotSeen.store(0, std::memory_order_relaxed);
    slot.slotDrawn.store(0, std::memory_order_relaxed);
  }
  oldestSlot.store(0, std::memory_order_release);
  newestSlot.store(0, std::memory_order_release);
}

void ResetFrameBuilder() {
  ForgetPreviousFrame();
  previousFrameValid.store(0, std::memory_order_relaxed);
  frameCounter.store(0, std::memory_order_relaxed);
  frameDone.store(0, std::memory_order_relaxed);
  autoDisplay.store(1, std::memory_order_relaxed);
  framesBuilt.store(0, std::memory_order_relaxed);
}

}  // namespace runtime
