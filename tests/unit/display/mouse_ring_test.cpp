// The mouse event ring, the program's mouse functions and the device records.
#include <gtest/gtest.h>

#include <cmath>

#include "display/display_internal.h"
#include "display/input_internal.h"
#include "frames_fixture.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/screen_internal.h"

using namespace runtime;

namespace {

// Each test starts from a reset mouse, no pending error and an identity mapping onto a 640 by 400
// frame. TearDown puts the saved page back because several tests install a TestPage that is local
// to the test and gone once it ends.
class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FontStartup();
    MouseReset();
    errorState.pendingError.store(0);
    savedPage = displayPage.image.load();
    SetMapping(0, 0, 1.0f, 1.0f, 639, 399);
  }
  void TearDown() override {
    displayPage.image.store(savedPage);
    SetMapping(0, 0, 1.0f, 1.0f, 639, 399);
    MouseReset();
  }
  // Sets the window-to-frame mapping: offset and scale per axis, plus the largest frame coordinate
  // a position is clamped to.
  static void SetMapping(int ox, int oy, float sx, float sy, int mx, int my) {
    mouseOffsetX.store(ox);
    mouseOffsetY.store(oy);
    mouseScaleX.store(sx);
    mouseScaleY.store(sy);
    mouseMaxX.store(mx);
    mouseMaxY.store(my);
  }
  ScreenImage* savedPage = nullptr;
};

// A button down and up at one spot make one ring entry each. NextMouseEvent returns -1 while it
// takes an entry and 0 once the ring is empty, and MouseButton reports the state of the entry just
// taken.
TEST_F(MouseTest, ClickWithoutMovementGivesDownAndUp) {
  OnMouseButton(0, 0, 10, 20);
  OnMouseButton(0, 1, 10, 20);
  ASSERT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(MouseButton(1), -1);
  EXPECT_EQ(MouseButton(2), 0);
  ASSERT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(MouseButton(1), 0);
  EXPECT_EQ(NextMouseEvent(), 0);
}

// GLUT buttons 0, 2 and 1 become program buttons 1, 2 and 3. Other GLUT numbers, 7 here, read as
// button 1, and button 4 reads as up.
TEST_F(MouseTest, ButtonNumbersFollowTheFunctionsOrder) {
  OnMouseButton(2, 0, 0, 0);  // GLUT right
  NextMouseEvent();
  EXPECT_EQ(MouseButton(2), -1);
  EXPECT_EQ(MouseButton(3), 0);
  OnMouseButton(1, 0, 0, 0);  // GLUT middle, right still down
  NextMouseEvent();
  EXPECT_EQ(MouseButton(2), -1);
  EXPECT_EQ(MouseButton(3), -1);
  OnMouseButton(7, 0, 0, 0);  // unknown numbers count as left
  NextMouseEvent();
  EXPECT_EQ(MouseButton(1), -1);
  EXPECT_EQ(MouseButton(4), 0);
}

// A button number below one returns 0 and records error 5, which is cleared so TearDown starts
// clean.
TEST_F(MouseTest, ButtonBelowOneIsError5) {
  EXPECT_EQ(MouseButton(0), 0);
  EXPECT_EQ(errorState.pendingError.load(), 5u);
  errorState.pendingError.store(0);
}

// The GLUT wheel direction and what MouseWheel should report for it; the sign is reversed.
struct WheelCase {
  int direction;
  int32_t first;
};
// Each wheel step yields two entries: the first reports the step, the second reports 0.
TEST_F(MouseTest, WheelReportsOnTheFirstEntryOnly) {
  const WheelCase cases[] = {{-1, 1}, {1, -1}};
  for (const WheelCase& c : cases) {
    OnMouseWheel(0, c.direction, 5, 5);
    ASSERT_EQ(NextMouseEvent(), -1);
    EXPECT_EQ(MouseWheel(), c.first) << c.direction;
    ASSERT_EQ(NextMouseEvent(), -1);
    EXPECT_EQ(MouseWheel(), 0) << c.direction;
    EXPECT_EQ(NextMouseEvent(), 0);
  }
}

// The button press gives one entry and the motion two, three in all. The position is in place
// after the second read, and button 1 stays down through the motion entries.
TEST_F(MouseTest, MotionGivesTwoEntriesAndKeepsButtons) {
  OnMouseButton(0, 0, 1, 1);
  OnMouseMotion(30, 40);
  EXPECT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(MouseX(), 30.0f);
  EXPECT_EQ(MouseY(), 40.0f);
  EXPECT_EQ(MouseButton(1), -1);
  EXPECT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(NextMouseEvent(), 0);
}

// The two calls skip the entries of OnMouseMotion. Raw motion (5, -3) then yields a movement entry
// followed by a rest entry with zero movement, while (0, 0) adds nothing. The position stays where
// the absolute motion left it.
TEST_F(MouseTest, RawMotionGivesMovementThenRest) {
  OnMouseMotion(100, 100);
  OnMouseRawMotion(5, -3);
  OnMouseRawMotion(0, 0);  // no movement: nothing
  NextMouseEvent();
  NextMouseEvent();
  ASSERT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(MouseMoveX(), 5);
  EXPECT_EQ(MouseMoveY(), -3);
  EXPECT_EQ(MouseX(), 100.0f);
  ASSERT_EQ(NextMouseEvent(), -1);
  EXPECT_EQ(MouseMoveX(), 0);
  EXPECT_EQ(MouseMoveY(), 0);
  EXPECT_EQ(NextMouseEvent(), 0);
}

// 40000 motions make 80000 entries, but the ring keeps only the newest 65535. The last one taken
// carries x = 39999 % 600 = 399.
TEST_F(MouseTest, FullRingDropsTheOldest) {
  for (int i = 0; i < 40000; ++i) OnMouseMotion(i % 600, 1);  // 80,000 entries
  int count = 0;
  while (NextMouseEvent() != 0) ++count;
  EXPECT_EQ(count, 65535);
  EXPECT_EQ(MouseX(), static_cast<float>(39999 % 600));
}

// The position is clamped to mouseMaxX and mouseMaxY, here 639 and 479, not to the window.
TEST_F(MouseTest, GraphicsPagePositionIsClampedToThePage) {
  TestPage page = TestPage::Graphics(640, 480, 12, 4);
  displayPage.image.store(&page.image);
  SetMapping(0, 0, 1.0f, 1.0f, 639, 479);
  OnMouseMotion(700, 500);
  NextMouseEvent();
  EXPECT_EQ(MouseX(), 639.0f);
  EXPECT_EQ(MouseY(), 479.0f);
}

struct TextPositionCase {
  int x, y;
  float column, row;
};
// Cells are 8 by 16 pixels (640 / 80 and 400 / 25). A coordinate reads as pixel / cell + 0.5, e.g.
// x 639 gives 79.875 + 0.5 = 80.375. A result of exactly .5 is raised to .501, so x 0 reads as
// 0.501.
TEST_F(MouseTest, TextPageGivesFractionalColumns) {
  TestPage page = TestPage::Text(80, 25, 16);
  displayPage.image.store(&page.image);
  const TextPositionCase cases[] = {
      {0, 0, 0.501f, 0.501f},         // column 1, row 1
      {639, 399, 80.375f, 25.4375f},  // last cell
      {4, 8, 1.0f, 1.0f},             // mid cell: 0.5 + 0.5 rounds to 1 already
      {16, 32, 2.501f, 2.501f},       // 2.5 would round to 2 (halves to even): nudged up
  };
  for (const TextPositionCase& c : cases) {
    OnMouseMotion(c.x, c.y);
    NextMouseEvent();
    EXPECT_FLOAT_EQ(MouseX(), c.column) << c.x;
    EXPECT_FLOAT_EQ(MouseY(), c.row) << c.y;
    // lround gives the 1-based cell. For example, x 16 gives 2.501, which rounds to 3 = 16 / 8 +
    // 1.
    EXPECT_EQ(std::lround(MouseX()), c.x / 8 + 1);
    // Drains the second motion entry so that the next case starts from an empty ring.
    while (NextMouseEvent() != 0) {
    }
  }
}

// The frame position is (window + offset) * scale: x = (300 - 100) * 0.5 = 100 and y = (200 + 0) *
// 0.5 = 100.
TEST_F(MouseTest, MappingScalesWindowPixels) {
  TestPage page = TestPage::Graphics(640, 480, 12, 4);
  displayPage.image.store(&page.image);
  SetMapping(-100, 0, 0.5f, 0.5f, 639, 479);  // a window twice the frame, letterboxed
  OnMouseMotion(300, 200);
  NextMouseEvent();
  EXPECT_EQ(MouseX(), 100.0f);
  EXPECT_EQ(MouseY(), 100.0f);
}

// Events before EnableMouseDeviceRecords leave no record. After it, four events give five records
// because the wheel adds two, -1 and then 0, as in the ring. Motion to (639, 0) maps to axisX 1
// and axisY -1, and the sequence numbers increase.
TEST_F(MouseTest, DeviceRecordsOnlyAfterTheListIsBuilt) {
  OnMouseButton(0, 0, 0, 0);
  EXPECT_EQ(MouseDeviceRecordCount(), 0);
  EnableMouseDeviceRecords();
  OnMouseButton(0, 1, 0, 0);
  OnMouseButton(1, 0, 0, 0);
  OnMouseWheel(0, 1, 0, 0);
  OnMouseMotion(639, 0);
  ASSERT_EQ(MouseDeviceRecordCount(), 5);
  MouseDeviceRecord r0 = MouseDeviceRecordAt(0);
  MouseDeviceRecord r1 = MouseDeviceRecordAt(1);
  MouseDeviceRecord r2 = MouseDeviceRecordAt(2);
  MouseDeviceRecord r3 = MouseDeviceRecordAt(3);
  MouseDeviceRecord r4 = MouseDeviceRecordAt(4);
  EXPECT_EQ(r0.buttons[0], 0);
  EXPECT_EQ(r1.buttons[1], 1);  // middle
  EXPECT_EQ(r2.wheel, -1.0f);
  EXPECT_EQ(r3.wheel, 0.0f);
  EXPECT_EQ(r3.buttons[1], 1);  // copied from the previous record
  EXPECT_FLOAT_EQ(r4.axisX, 1.0f);
  EXPECT_FLOAT_EQ(r4.axisY, -1.0f);
  EXPECT_LT(r0.sequence, r1.sequence);
  EXPECT_LT(r3.sequence, r4.sequence);
}

// 1500 button events leave only the newest 1024 records. The last is event 1499, state 1499 % 2 =
// 1, which shows button 0 as up.
TEST_F(MouseTest, DeviceRecordsKeepTheNewest1024) {
  EnableMouseDeviceRecords();
  for (int i = 0; i < 1500; ++i) OnMouseButton(0, i % 2, 0, 0);
  EXPECT_EQ(MouseDeviceRecordCount(), 1024);
  EXPECT_EQ(MouseDeviceRecordAt(1023).buttons[0], 1499 % 2 == 0 ? 1 : 0);
  EXPECT_LT(MouseDeviceRecordAt(0).sequence, MouseDeviceRecordAt(1023).sequence);
}

}  // namespace
