// RUN's screen reset also sets both random-seed words back, so a restarted program draws the
// same numbers as a fresh one.
#include "modes_fixture.h"
#include "values/numeric_functions.h"

namespace {

using ResetSeedTest = ScreenTest;

TEST_F(ResetSeedTest, ScreenResetSetsBothSeedWordsBack) {
  runtime::RndFunction(-5, 1);
  runtime::randomState.secondSeed = 17;
  ScreenReset();
  ASSERT_EQ(TakeError(), 0u);
  EXPECT_EQ(runtime::randomState.seed, runtime::initialRandomSeed);
  EXPECT_EQ(runtime::randomState.secondSeed, runtime::initialRandomSeed);
}

}  // namespace
