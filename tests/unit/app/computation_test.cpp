// Tests of the analysis arithmetic: single storage, extended intermediates, the centroid cut,
// FOR-loop bounds, the diagram scales and the travel loop's end test.
#include "app/computation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace trevana {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares floats bit for bit, with every NaN equal to every NaN.
void ExpectSameSingle(float expected, float actual, const char* what) {
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(actual)) << what << ": got " << actual;
  } else {
    EXPECT_EQ(expected, actual) << what;
  }
}

TEST(CentroidCut, CutsTowardMinusInfinityAtTheThirdDecimal) {
  struct Row {
    float in;
    float out;
    const char* what;
  };
  const Row rows[] = {
      {1.2347f, 1.234f, "cut, not rounded"},
      {1.23456f, 1.234f, "more decimals"},
      {-1.2341f, -1.235f, "negative values go down"},
      {2.0f, 2.0f, "whole number unchanged"},
      {0.3f, 0.3f, "single just above 0.3 stays 0.3"},
      {0.7f, 0.699f, "single just below 0.7 is cut to 0.699"},
      {-0.0005f, -0.001f, "small negative becomes -0.001"},
      {kInf, kInf, "infinite weight ratio stays infinite"},
      {-kInf, -kInf, "minus infinity stays"},
      {kNaN, kNaN, "0/0 stays not a number"},
  };
  for (const Row& r : rows) ExpectSameSingle(r.out, CutToThousandths(r.in), r.what);
}

TEST(SingleArithmetic, RoundsOnceAfterExtendedIntermediates) {
  const float a = 1.0f + std::ldexp(1.0f, -12);  // a * a = 1 + 2^-11 + 2^-24, not a single
  struct Row {
    float expected;
    float actual;
    const char* what;
  };
  const Row rows[] = {
      // The product is not rounded before the sum: the 2^-24 term survives the cancellation.
      {std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24), SumOfProduct(-1.0f, a, a), "sum of product"},
      // The same product stored alone is rounded (tie to even drops the 2^-24 term).
      {1.0f + std::ldexp(1.0f, -11), SumOfProduct(0.0f, a, a), "product alone"},
      // x - x0 is not rounded before the product: 1e10 - 1 is not a single, its triple is.
      {StoreSingle((1e10L - 1) * 3), Rise(1e10f, 1.0f, 3.0f), "rise"},
      {0.5f, Quotient(1.0f, 2.0f), "quotient"},
      {kInf, Quotient(1.0f, 0.0f), "positive over zero"},
      {-kInf, Quotient(-1.0f, 0.0f), "negative over zero"},
      {kNaN, Quotient(0.0f, 0.0f), "zero over zero"},
      {2.5f, Quotient(Difference(10.0f, 0.0f), 4.0f), "increment of 0..10 in 4"},
      {50.0f, SumOfProduct(0.0f, 0.5f, 100.0f), "half ordinate times 100 kN"},
      {4.0f, Difference(4.0f, 0.0f), "vehicle length"},
      {100.0f, Sum(50.0f, 50.0f), "vehicle weight"},
      {3.0f, ReverseAxleIndex(3.0f, 1.0f), "first inner pass takes the last axle"},
      {1.0f, ReverseAxleIndex(3.0f, 3.0f), "last inner pass takes the first axle"},
      {-4.0f, PositionOnPoint(0.0f, 4.0f), "second axle on point at 0"},
  };
  for (const Row& r : rows) ExpectSameSingle(r.expected, r.actual, r.what);
}

TEST(SingleArithmetic, SegmentInterpolationStepByStep) {
  // Segment from (0, 0) to (5, 1), position 2.5: the ordinate from the origin segment.
  const float dY = Difference(1.0f, 0.0f);
  const float dX = Difference(5.0f, 0.0f);
  const float slope = Quotient(dY, dX);
  EXPECT_EQ(0.2f, slope);
  EXPECT_EQ(0.5f, Sum(0.0f, Rise(2.5f, 0.0f, slope)));
  // Segment from (10, 1) to (20, 0), position 15.
  const float slope2 = Quotient(Difference(0.0f, 1.0f), Difference(20.0f, 10.0f));
  EXPECT_EQ(0.5f, Sum(1.0f, Rise(15.0f, 10.0f, slope2)));
}

TEST(ForLoop, RunsWholeNumbersUpToTheCount) {
  struct Row {
    float count;
    int passes;
    const char* what;
  };
  const Row rows[] = {
      {0.0f, 0, "zero count runs no pass"},
      {-3.0f, 0, "negative count runs no pass"},
      {0.5f, 0, "count below one"},
      {1.0f, 1, "one"},
      {2.5f, 2, "fractional count runs the whole numbers below it"},
      {3.0f, 3, "three"},
      {kNaN, 0, "not a number runs no pass"},
  };
  for (const Row& r : rows) {
    int passes = 0;
    for (float i = 1; ForContinues(i, r.count); i = ForStep(i)) ++passes;
    EXPECT_EQ(r.passes, passes) << r.what;
  }
  // Setting the variable to the count ends the loop after the current pass.
  int passes = 0;
  for (float k = 1; ForContinues(k, 5.0f); k = ForStep(k)) {
    ++passes;
    if (k == 2.0f) k = 5.0f;
  }
  EXPECT_EQ(2, passes);
}

TEST(Diagram, ScalesAndCoordinates) {
  struct Row {
    float expected;
    float actual;
    const char* what;
  };
  const Row rows[] = {
      {27.0f, DiagramXScale(20.0f), "last point at 20 m"},
      {100.0f, DiagramYScale(1.0f, 0.0f), "ordinates 0..1"},
      {50.0f, DiagramYScale(1.0f, -1.0f), "ordinates -1..1"},
      {kInf, DiagramXScale(0.0f), "last position 0"},
      {kInf, DiagramYScale(0.0f, 0.0f), "all ordinates 0"},
      {50.0f, DiagramColumn(0.0f, 27.0f), "origin column"},
      {320.0f, DiagramColumn(10.0f, 27.0f), "peak column"},
      {590.0f, DiagramColumn(20.0f, 27.0f), "last column"},
      {300.0f, DiagramRow(0.0f, 100.0f), "zero line"},
      {200.0f, DiagramRow(1.0f, 100.0f), "peak row"},
      {250.0f, DiagramRow(1.0f, 50.0f), "peak with trough"},
      {350.0f, DiagramRow(-1.0f, 50.0f), "trough row"},
  };
  for (const Row& r : rows) ExpectSameSingle(r.expected, r.actual, r.what);
}

TEST(TravelLoop, EndTest) {
  struct Row {
    float oldPos, newPos, increment, finish;
    bool ends;
    const char* what;
  };
  const Row rows[] = {
      {0, 5, 5, 20, false, "normal step"},
      {15, 20, 5, 20, false, "landing on the finish goes on"},
      {20, 25, 5, 20, true, "past the finish"},
      {5, 105, 100, 5, true, "method 3 step"},
      {10, 0, -10, 0, true, "negative increment"},
      {5, 5, 0, 5, true, "zero range"},
      {5, kNaN, kNaN, 5, true, "zero range with zero increments"},
      {0, -kInf, -kInf, -1, true, "negative range with zero increments"},
      {0, kInf, kInf, 10, true, "positive range with zero increments"},
      {1e10f, 1e10f, 100, 2e10f, true, "step lost in single precision"},
      {1e10f, 1e10f, 100, 1e10f, true, "method 3 at a huge position"},
      {0, kNaN, 1, 10, true, "position not a number"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.ends, TravelEnds(r.oldPos, r.newPos, r.increment, r.finish)) << r.what;
}

// Runs the travel loop's positions as the program does and lists them.
std::vector<float> TravelPositions(float start, float finish, float increment) {
  std::vector<float> positions;
  float pos = start;
  for (;;) {
    positions.push_back(pos);
    const float next = Sum(pos, increment);
    const bool ends = TravelEnds(pos, next, increment, finish);
    pos = next;
    if (ends || positions.size() > 100000) break;
  }
  return positions;
}

TEST(TravelLoop, PlacementsAccumulateInSinglePrecision) {
  EXPECT_EQ((std::vector<float>{0, 2.5f, 5, 7.5f, 10}), TravelPositions(0, 10, Quotient(10, 4)));
  EXPECT_EQ((std::vector<float>{0, 5, 10, 15, 20}), TravelPositions(0, 20, Quotient(20, 4)));
  EXPECT_EQ((std::vector<float>{5}), TravelPositions(5, 5, 100));
  EXPECT_EQ((std::vector<float>{10}), TravelPositions(10, 0, Quotient(-10, 1)));
  EXPECT_EQ((std::vector<float>{3}), TravelPositions(3, 3, Quotient(0, 0)));
  EXPECT_EQ((std::vector<float>{3}), TravelPositions(3, 3, Quotient(0, 5)));
  EXPECT_EQ((std::vector<float>{0}), TravelPositions(0, 10, Quotient(10, 0)));
  EXPECT_EQ((std::vector<float>{1e10f}), TravelPositions(1e10f, 2e10f, 100));
  // A sum of tenths does not land exactly on 1 in single precision: ten placements, the
  // eleventh step overshoots.
  const std::vector<float> tenths = TravelPositions(0, 1, Quotient(1, 10));
  EXPECT_GE(tenths.size(), 10u);
  EXPECT_LE(tenths.size(), 11u);
  EXPECT_LE(tenths.back(), 1.0f);
}

}  // namespace
}  // namespace trevana
