// A frame builder on its own thread while the program thread rebuilds screens, resizes them
// and grows the image table: every replacement waits for the builder to stand still, so a
// builder that takes the display page after the handshake always reads live memory (run
// under the address and thread sanitizers).
#include <atomic>
#include <thread>

#include "display/display_internal.h"
#include "modes_fixture.h"
#include "platform/platform.h"

using namespace runtime;

namespace {

class FramePauseTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ResetFrameRing();
    ResetFrameBuilder();
    autoDisplay.store(1);
    frameThreadStarted.store(1);
    builder_ = std::thread([this] {
      while (stop_.load(std::memory_order_acquire) == 0) {
        ReadDisplayPage();
        Sleep(1);
      }
    });
  }
  void TearDown() override {
    stop_.store(1, std::memory_order_release);
    builder_.join();
    frameThreadStarted.store(0);
    ResetFrameRing();
    ResetFrameBuilder();
    displayPause.store(0);
    ScreenTest::TearDown();
  }

  // One pass of a builder: acknowledge a pause, then (only while nothing is paused) take the
  // display page and read all of it, as a frame conversion does.
  void ReadDisplayPage() {
    if (displayPause.load(std::memory_order_acquire) == 1) {
      displayPause.store(2, std::memory_order_release);
    }
    if (displayPause.load(std::memory_order_acquire) != 0) return;
    const ScreenImage* page = displayPage.image.load(std::memory_order_acquire);
    if (page == nullptr) return;
    LivePageReads live;  // the program thread may be printing on the page meanwhile
    const size_t bytes = static_cast<size_t>(page->width) * page->height * page->bytesPerPixel;
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes; i += 61) sum += page->pixels[i];
    if (page->palette != nullptr) sum += page->palette[page->font & 255];
    checksum_.store(sum, std::memory_order_relaxed);
    frames_.fetch_add(1, std::memory_order_relaxed);
  }

  // Lets the builder read the current display page at least once (bounded wait).
  void WaitForFrame() {
    const int before = frames_.load();
    for (int i = 0; i < 2000 && frames_.load() == before; ++i) Sleep(1);
  }

  std::thread builder_;
  std::atomic<uint32_t> checksum_{0};
  std::atomic<int> stop_{0};
  std::atomic<int> frames_{0};
};

TEST_F(FramePauseTest, ScreenChangesWaitForTheBuilder) {
  const int modes[] = {12, 0, 13, 9, 0, 1, 11, 0};
  for (int round = 0; round < 3; ++round) {
    for (int mode : modes) {
      Screen(mode);
      ASSERT_EQ(TakeError(), 0u);
      EXPECT_EQ(displayPause.load(), 0) << "released after the change";
      Print("mode " + std::to_string(mode));
      WaitForFrame();
    }
    Screen(12);
    Width(80, 60);
    Width(80, 30);
    Width(40, 25);
    Width(80, 50);
    LocateStatement(45, 1, 0, 0, 0, 1);
    ScreenStatement(0, 0, 1, 2, 0, 4 | 8);
    ScreenReset();
    ASSERT_EQ(TakeError(), 0u);
  }
  EXPECT_GT(frames_.load(), 0);
}

TEST_F(FramePauseTest, TableGrowthWaitsForTheBuilder) {
  Screen(12);
  for (int i = 0; i < 2 * ImageTableGrowth + 5; ++i) {
    ASSERT_NE(ImageNew(1, 1, 13), 0);
    if (i % 512 == 0) {
      Print("growing");
      WaitForFrame();
    }
  }
  EXPECT_EQ(displayPage.image.load(), &imageTable[displayPage.index.load()]);
  EXPECT_EQ(displayPause.load(), 0);
}

}  // namespace
