// RUN: ClearProgramData clears the registered variables, the arrays, the GOSUB stack and the
// program's images; ScreenReset brings back the start-up screen.
#include <cstring>
#include <string>

#include "ground_test_support.h"
#include "screen/graphics.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

class ProgramDataTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    FontStartup();
    StringStoreStartup();
    ScreenStartup();
    ForgetProgramData();
    GosubClear();
  }
  void TearDown() override {
    ForgetProgramData();
    GosubClear();
    CoreTest::TearDown();
  }
};

TEST_F(ProgramDataTest, RunClearsEverythingTheProgramMade) {
  float load = 12.5f;
  struct {
    double a;
    int32_t b;
  } block = {3.0, 7};
  int16_t untouched = 5;  // not registered: RUN leaves it alone
  BasicString* name = NewString(0, false);
  AssignString(name, NewLiteralString("truck"));
  RegisterProgramNumbers(&load, sizeof load);
  RegisterProgramNumbers(&block, sizeof block);
  RegisterProgramNumbers(&load, sizeof load);  // twice is harmless
  RegisterProgramString(name);
  ArrayDescriptor* axles = DimStaticArray(0, 50, sizeof(float));
  *SingleElement(axles, 3) = 9.0f;
  GosubPush(2);
  int32_t image = CreateImage(16, 16, 256, 1);
  ASSERT_LT(image, 0);  // a handle
  ScreenStatement(12, 0, 0, 0, 0, 1);
  keyTraps[3].state.store(1);
  keyTraps[3].pendingCount.store(2);
  keyTraps[3].trigger.store(0x3D00);
  ASSERT_EQ(errorState.pendingError.load(), 0u);

  RunStatement();

  EXPECT_EQ(load, 0.0f);
  EXPECT_EQ(block.a, 0.0);
  EXPECT_EQ(block.b, 0);
  EXPECT_EQ(untouched, 5);
  EXPECT_EQ(name->length, 0);
  EXPECT_EQ(*SingleElement(axles, 3), 0.0f);  // static array: kept, zeroed
  EXPECT_EQ(GosubDepth(), 0);
  EXPECT_FALSE(ValidImageIndex(-image));
  EXPECT_EQ(displayPage.image.load()->mode, 0);  // back to 80 x 25 text
  EXPECT_EQ(keyTraps[3].state.load(), 0);        // traps forgotten,
  EXPECT_EQ(keyTraps[3].pendingCount.load(), 0);
  EXPECT_EQ(keyTraps[3].trigger.load(), 0x3D00);  // their keys kept
  EXPECT_EQ(errorState.pendingError.load(), 0u);
}

}  // namespace
