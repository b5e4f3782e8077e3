// RUN's screen reset also sets both random-seed words back, so a restarted program draws the
// same numbers as a fresh one.
#include "modes_fixture.h"
#include "values/numeric_functions.h"

namespace {

using ResetSeedTest = ScreenTest;

TEST_F(ResetSeedTest, ScreenResetSetsBothSeedWordsBack) {
  RndFunction(-5, 1);
  randomState.secondSeed = 17;
  ScreenReset();
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(randomState.seed, initialRandomSeed);
  EXPECT_EQ(randomState.secondSeed, initialRandomSeed);
}

}  // namespace
