// The GOSUB stack: order, RETURN without GOSUB, growth.
#include "ground_test_support.h"

using namespace runtime;

namespace {

// Clearing on both ends keeps entries left by one test from reaching the next.
class GosubTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    GosubClear();
  }
  void TearDown() override {
    GosubClear();
    CoreTest::TearDown();
  }
};

// A pushed 0 comes back with no error, while an empty pop also returns 0; only ErrorPending tells
// the two apart.
TEST_F(GosubTest, ReturnsInReverseOrder) {
  GosubPush(1);
  GosubPush(2);
  GosubPush(0);
  EXPECT_EQ(GosubDepth(), 3);
  EXPECT_EQ(GosubPop(), 0);
  EXPECT_EQ(GosubPop(), 2);
  EXPECT_EQ(GosubPop(), 1);
  EXPECT_FALSE(ErrorPending());
}

TEST_F(GosubTest, ReturnWithoutGosubIsError3) {
  EXPECT_EQ(GosubPop(), 0);
  EXPECT_EQ(errorState.pendingError.load(), 3u);
  EXPECT_EQ(GosubDepth(), 0);
}

// initial * 2 + 5 entries force two doublings, and every entry must survive the copies in LIFO
// order.
TEST_F(GosubTest, GrowsPastTheInitialCapacityKeepingEveryEntry) {
  int32_t initial = GosubCapacity();
  EXPECT_GE(initial, 16384);
  int32_t count = initial * 2 + 5;  // grows twice
  for (int32_t i = 1; i <= count; ++i) GosubPush(i);
  EXPECT_GT(GosubCapacity(), count);
  for (int32_t i = count; i >= 1; --i) ASSERT_EQ(GosubPop(), i);
  EXPECT_FALSE(ErrorPending());
}

// Doubling stops at 1 << 30: the next step, and any negative capacity, give -1.
TEST_F(GosubTest, GrowthDoublesUntilItWouldOverflow) {
  EXPECT_EQ(GrownGosubCapacity(16384), 32768);
  EXPECT_EQ(GrownGosubCapacity(1 << 29), 1 << 30);
  EXPECT_EQ(GrownGosubCapacity(1 << 30), -1);
  EXPECT_EQ(GrownGosubCapacity(-2), -1);
}

TEST_F(GosubTest, ClearProgramDataEmptiesTheStack) {
  GosubPush(4);
  GosubClear();
  EXPECT_EQ(GosubDepth(), 0);
}

}  // namespace
