// Window words: the aspect-keeping window size, reshape bookkeeping, the resize event, and the
// ring's invariant check.
#include <gtest/gtest.h>

#include "display/display_internal.h"
#include "frames_fixture.h"

using namespace runtime;

namespace {

TEST(WindowSizeKeepingAspect, FollowsTheDimensionTheUserChanged) {
  struct Case {
    int w, h, pw, ph, expectW, expectH;
  };
  const Case cases[] = {
      {800, 400, 640, 400, 800, 499},  // widened: 800 / 1.6f (slightly above 1.6) cut to 499
      {640, 500, 640, 400, 800, 500},  // only the height changed: the width follows it
      {700, 410, 640, 400, 700, 437},  // both changed, the width more: keep the width
      {650, 480, 640, 400, 768, 480},  // both changed, the height more: keep the height
      {640, 400, 640, 400, 640, 399},  // nothing changed: the height rule (cut toward zero)
  };
  for (const Case& c : cases) {
    FrameSize size = WindowSizeKeepingAspect(640.0f / 400.0f, c.w, c.h, c.pw, c.ph);
    EXPECT_EQ(size.width, c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.expectH) << c.w << "x" << c.h;
  }
}

TEST(WindowReshaped, RecordsSizesAndOneResizeEventWhileResizingIsAllowed) {
  WindowReshaped(640, 400);
  SetResizePolicy(2, 0);
  WindowReshaped(700, 500);
  EXPECT_EQ(TakeResizeEvent(), 0) << "a locked window reports no resize";
  EXPECT_EQ(windowWidth.load(), 700);
  EXPECT_EQ(previousWindowWidth.load(), 640);
  EXPECT_EQ(forceRedraw.load(), 1);
  EXPECT_EQ(reshapePending.load(), 0);
  SetResizePolicy(1, 2);
  WindowReshaped(800, 600);
  EXPECT_EQ(scaleMode.load(), 2);
  EXPECT_EQ(TakeResizeEvent(), -1);
  EXPECT_EQ(TakeResizeEvent(), 0) << "once per reshape";
  EXPECT_EQ(ResizeWidth(), 800);
  EXPECT_EQ(ResizeHeight(), 600);
  SetResizePolicy(2, 0);
}

TEST(WindowTitle, KeptUntilTheDisplayTakesIt) {
  char title[32];
  SetWindowTitleText("Influence lines");
  EXPECT_TRUE(TakeWindowTitle(title, sizeof title));
  EXPECT_STREQ(title, "Influence lines");
  EXPECT_FALSE(TakeWindowTitle(title, sizeof title)) << "taken once";
  SetWindowTitleText("");
  TakeWindowTitle(title, sizeof title);
  EXPECT_STREQ(title, "Untitled");
}

TEST_F(FramesTest, SlotAfterTheNewestHoldingPixelsEndsTheProcessWith9090) {
  TestPage page = TestPage::Graphics(16, 16, 13, 8);
  BuildFrameFrom(&page.image);
  EXPECT_EXIT(
      {
        frameRing[NextSlot(newestSlot.load())].slotPixels = frameRing[newestSlot.load()].slotPixels;
        page.memory[0] = 1;
        BuildFrameFrom(&page.image);
      },
      ::testing::ExitedWithCode(kRingBrokenExitStatus & 0xFF), "");
}

}  // namespace
