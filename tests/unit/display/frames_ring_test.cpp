// The frame ring: palette pages, 32-bit pages, recycling, the four newest frames, a full ring.
#include <set>

#include "frames_fixture.h"

using namespace runtime;

namespace {

TEST_F(FramesTest, UnchangedPalettePageUsesNoNewSlot) {
  TestPage page = TestPage::Graphics(640, 480, 12, 4);
  BuildFrameFrom(&page.image);
  const int32_t first = newestSlot.load();
  ASSERT_NE(first, 0);
  EXPECT_EQ(Newest().slotWidth, 640);
  EXPECT_EQ(Newest().slotHeight, 480);
  for (int i = 0; i < 5; ++i) {
    Present();
    BuildFrameFrom(&page.image);
  }
  EXPECT_EQ(newestSlot.load(), first);
  EXPECT_EQ(framesBuilt.load(), 1u);
  EXPECT_EQ(frameDone.load(), 1);
  // A pixel change and a palette change each give one new frame.
  page.memory[641] = 9;
  BuildFrameFrom(&page.image);
  EXPECT_EQ(framesBuilt.load(), 2u);
  EXPECT_EQ(PixelAt(Newest(), 1, 1), TestColour(9));
  page.palette[9] = 0xFF123456;
  BuildFrameFrom(&page.image);
  EXPECT_EQ(framesBuilt.load(), 3u);
  EXPECT_EQ(PixelAt(Newest(), 1, 1), 0xFF123456u);
  // A palette entry beyond the mode's 16 colours changes nothing.
  page.palette[200] = 1;
  BuildFrameFrom(&page.image);
  EXPECT_EQ(framesBuilt.load(), 3u);
}

TEST_F(FramesTest, TrueColourPageGivesAFrameEveryCall) {
  TestPage page = TestPage::Graphics(32, 16, 32, 32);
  reinterpret_cast<uint32_t*>(page.memory.data())[5] = 0xFFABCDEF;
  for (int i = 0; i < 3; ++i) {
    BuildFrameFrom(&page.image);
    Present();
  }
  EXPECT_EQ(framesBuilt.load(), 3u);
  EXPECT_EQ(PixelAt(Newest(), 5, 0), 0xFFABCDEFu);
}

TEST_F(FramesTest, ModeTenShowsPseudoColoursOfTheCurrentPhase) {
  TestPage page = TestPage::Graphics(640, 350, 10, 2);
  page.image.font = 14;
  page.palette[4] = 0;
  page.palette[5] = 4;
  page.palette[6] = 6;
  page.palette[7] = 8;
  page.memory[0] = 3;  // attribute 3 -> pseudo-colour 8: white in both phases
  page.memory[1] = 2;  // attribute 2 -> pseudo-colour 6: white, then black
  BuildFrameFrom(&page.image);
  EXPECT_EQ(PixelAt(Newest(), 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  const uint32_t phaseColour = PixelAt(Newest(), 1, 0) & 0xFFFFFF;
  EXPECT_TRUE(phaseColour == 0xFFFFFF || phaseColour == 0) << std::hex << phaseColour;
  EXPECT_EQ(PixelAt(Newest(), 2, 0) & 0xFFFFFF, 0u);
}

TEST_F(FramesTest, SeenBuffersAreRecycledInsteadOfAllocated) {
  TestPage page = TestPage::Graphics(64, 32, 13, 8);
  std::set<uint32_t*> blocks;
  for (int i = 0; i < 40; ++i) {
    page.memory[0] = static_cast<uint8_t>(i + 1);
    BuildFrameFrom(&page.image);
    blocks.insert(Newest().slotPixels);
    Present();
  }
  EXPECT_EQ(framesBuilt.load(), 40u);
  // With every older frame seen, only a handful of blocks ever exist.
  EXPECT_LE(blocks.size(), 6u);
  // A frame of another size gets a block of its own size: all of it can be written.
  TestPage other = TestPage::Graphics(320, 200, 13, 8);
  other.memory.back() = 77;
  BuildFrameFrom(&other.image);
  EXPECT_EQ(Newest().slotBytes, 320 * 200 * 4);
  EXPECT_EQ(PixelAt(Newest(), 319, 199), TestColour(77));
}

TEST_F(FramesTest, RingNeverFreesTheFourNewestFrames) {
  TestPage page = TestPage::Graphics(16, 16, 13, 8);
  for (int i = 0; i < 150; ++i) {
    page.memory[0] = static_cast<uint8_t>(i + 1);
    BuildFrameFrom(&page.image);
    Present();
    int32_t slot = newestSlot.load();
    for (int k = 0; k < 4 && k <= i; ++k) {
      // Recycling may move a block into the new frame, but never out of the newest four
      // except the one it just became.
      if (k >= 1 && frameRing[slot].slotPixels == nullptr) {
        ADD_FAILURE() << "frame " << k << " back from the newest lost its pixels at step " << i;
      }
      if (k == 0) {
        ASSERT_NE(frameRing[slot].slotPixels, nullptr);
      }
      slot = PreviousSlot(slot);
    }
  }
}

TEST_F(FramesTest, FullRingStopsBuildingUntilFramesAreSeen) {
  TestPage page = TestPage::Graphics(16, 16, 13, 8);
  for (int i = 0; i < 80; ++i) {
    page.memory[0] = static_cast<uint8_t>(i + 1);
    BuildFrameFrom(&page.image);
  }
  EXPECT_EQ(framesBuilt.load(), 64u) << "every slot holds an unseen frame";
  EXPECT_EQ(frameDone.load(), 1);
  Present();
  page.memory[0] = 200;
  BuildFrameFrom(&page.image);
  EXPECT_EQ(framesBuilt.load(), 65u);
  EXPECT_EQ(PixelAt(Newest(), 0, 0), TestColour(200));
}

TEST_F(FramesTest, NothingIsBuiltWhileAPageChangeIsInProgress) {
  TestPage page = TestPage::Graphics(16, 16, 13, 8);
  displayPause.store(1);
  BuildFrameFrom(&page.image);
  EXPECT_EQ(displayPause.load(), 2) << "the builder acknowledges the pause";
  EXPECT_EQ(framesBuilt.load(), 0u);
  displayPause.store(0);
  autoDisplay.store(-1);
  BuildFrameFrom(&page.image);
  EXPECT_EQ(framesBuilt.load(), 1u);
  EXPECT_EQ(autoDisplay.load(), 0) << "a one-shot frame returns to manual display";
}

TEST_F(FramesTest, PagesThatCannotBeShownBuildNothing) {
  TestPage text = TestPage::Text(80, 25, 40);  // no such font
  BuildFrameFrom(&text.image);
  TestPage empty = TestPage::Graphics(0, 0, 13, 8);
  BuildFrameFrom(&empty.image);
  BuildFrameFrom(nullptr);
  EXPECT_EQ(framesBuilt.load(), 0u);
  EXPECT_EQ(frameDone.load(), 1);
}

TEST_F(FramesTest, HiddenWindowBuildsNothing) {
  TestPage page = TestPage::Graphics(16, 16, 13, 8);
  windowHidden.store(1);
  frameDone.store(0);
  BuildFrameFrom(&page.image);
  windowHidden.store(0);
  EXPECT_EQ(framesBuilt.load(), 0u);
  EXPECT_EQ(frameDone.load(), 1);
}

}  // namespace
