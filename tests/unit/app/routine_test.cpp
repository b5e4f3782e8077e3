// Tests of the analysis program's statements on the runtime: array elements out of range, the
// ordinate search over points in entry order, the effect of one placement with the running
// maximum, and the error lines the statement check reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/program.h"
#include "message_box_stub.h"

using namespace runtime;

namespace trevana {
namespace {

struct Point {
  float x, y;
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool started = false;
    if (!started) {
      StringStoreStartup();
      started = true;
    }
    DeclareProgramData();
    program.mark = TemporaryMark();
    for (ArrayDescriptor* a : {program.axleX, program.axleP, program.axlePos, program.axleOrd,
                               program.ilX, program.ilY}) {
      for (int n = 0; n <= 50; ++n) reinterpret_cast<float*>(a->data)[n] = 0;
    }
    *program.v = ProgramVariables{};
    ResetMessageBoxStub();
  }
  void TearDown() override {
    errorState.pendingError.store(0);
    eventPending.store(0);
  }
  void SetLine(const std::vector<Point>& points, float count) {
    for (size_t n = 0; n < points.size(); ++n) {
      Store(program.ilX, float(n + 1), points[n].x);
      Store(program.ilY, float(n + 1), points[n].y);
    }
    program.v->ilCount = count;
  }
  float OrdinateUnderAxle1(float position) {
    program.v->i = 1;
    Store(program.axlePos, 1, position);
    Gosub(ReturnTravelOrdinate, OrdinateAt);
    return Read(program.axleOrd, 1);
  }
};

TEST_F(RoutineTest, ElementsOutsideTheArrayReadElementZeroAndSkipAssignments) {
  Store(program.axleX, 2.5f, 7);  // rounds to element 2 (ties to even)
  EXPECT_EQ(7, Read(program.axleX, 2));
  Store(program.axleX, 3.5f, 8);  // element 4
  EXPECT_EQ(8, Read(program.axleX, 4));
  EXPECT_FALSE(ErrorPending());

  Store(program.axleX, 51, 9);
  EXPECT_EQ(9u, errorState.pendingError.load());
  EXPECT_EQ(0, Read(program.axleX, 0)) << "an out-of-range assignment is skipped";
  EXPECT_TRUE(Condition(false)) << "a condition counts as true while an error is pending";
  errorState.pendingError.store(0);

  reinterpret_cast<float*>(program.axleX->data)[0] = 3;  // element 0 is what a bad read gives
  for (float bad : {51.0f, -1.0f, 50.5f + 1, 1e30f, NAN}) {
    EXPECT_EQ(3, Read(program.axleX, bad)) << bad;
    EXPECT_EQ(9u, errorState.pendingError.load()) << bad;
    errorState.pendingError.store(0);
  }
  EXPECT_EQ(0, Read(program.axleX, 50));
  EXPECT_FALSE(ErrorPending());
  EXPECT_FALSE(Condition(false));
}

TEST_F(RoutineTest, OrdinateSearchFollowsEntryOrder) {
  struct Row {
    std::vector<Point> line;
    float count;
    float position;
    float ordinate;
    const char* what;
  };
  const std::vector<Point> triangle{{0, 0}, {10, 1}, {20, 0}};
  const Row rows[] = {
      {triangle, 3, 5, 0.5f, "rising segment"},
      {triangle, 3, 15, 0.5f, "falling segment"},
      {triangle, 3, 10, 1, "exactly on an interior point"},
      {triangle, 3, 0, 0, "on the first point"},
      {triangle, 3, 20, 0, "on the last point"},
      {triangle, 3, -1, 0, "before the line"},
      {triangle, 3, 25, 0, "beyond the line"},
      {triangle, 2.5f, 15, 0, "a fractional count searches the whole points below it"},
      {triangle, 0, 5, 0, "no points"},
      {{{5, 1}, {10, 0}}, 2, 2.5f, 0.5f, "segment from the origin to the first point"},
      {{{5, 1}, {10, 0}}, 2, -1, 0, "before the origin"},
      {{{0, 0}, {10, 0}, {10, 1}, {20, 0}}, 4, 10, 0, "first of two points at the same position"},
      {{{0, 0}, {10, 0}, {10, 1}, {20, 0}}, 4, 15, 0.5f, "a vertical step is never a segment"},
      {{{10, 1}, {0, 0}, {20, 0}},
       3,
       5,
       0.5f,
       "unsorted: the segment from the origin matches first"},
      {{{10, 1}, {0, 0}, {20, 0}}, 3, 15, 0, "unsorted: the backward segment never matches"},
  };
  for (const Row& r : rows) {
    SetLine(r.line, r.count);
    EXPECT_EQ(r.ordinate, OrdinateUnderAxle1(r.position)) << r.what;
  }
  EXPECT_EQ(0, LastMessageBox().count);
}

TEST_F(RoutineTest, EffectKeepsTheFirstOfEqualMaxima) {
  SetLine({{0, 0}, {10, 1}, {20, 0}}, 3);
  ProgramVariables& v = *program.v;
  v.axleCount = 2;
  Store(program.axleX, 1, 0);
  Store(program.axleP, 1, 50);
  Store(program.axleX, 2, 4);
  Store(program.axleP, 2, 50);
  struct Row {
    float position;
    float effect;
    float maxEffect;
    float maxPosition;
  };
  const Row rows[] = {
      {-4, 0, 0, 0},    // nothing on the line: the maximum stays 0 at 0
      {6, 80, 80, 6},   // 30 + 50
      {10, 80, 80, 6},  // 50 + 30: equal, the earlier placement stays
      {16, 20, 80, 6},
  };
  for (const Row& r : rows) {
    v.firstAxlePos = r.position;
    EffectAt(travelEffectLines);
    EXPECT_FLOAT_EQ(r.effect, v.effect) << r.position;
    EXPECT_FLOAT_EQ(r.maxEffect, v.maxEffect) << r.position;
    EXPECT_EQ(r.maxPosition, v.maxPosition) << r.position;
  }
  v.maxEffect = 0;
  v.maxPosition = 0;
  v.firstAxlePos = 5;
  Store(program.axleP, 1, -50);
  Store(program.axleP, 2, -50);
  EffectAt(travelEffectLines);
  EXPECT_EQ(-70, v.effect);
  EXPECT_EQ(0, v.maxEffect) << "negative effects never become the maximum";
}

TEST_F(RoutineTest, ErrorsAreReportedWithTheStatementsLine) {
  // 51 points: the search reaches point 51, whose test fails at the exact-point IF (169); the
  // condition counts as true, so the THEN branch runs and fails at 170 and sets k = 51; the
  // segment test fails at 173 (true again), dY at 174 and dX at 175; the rest of the segment
  // uses point 50 only.
  std::vector<Point> line;
  for (int n = 1; n <= 50; ++n) line.push_back({float(n), 0});
  SetLine(line, 51);
  program.v->i = 1;
  Store(program.axlePos, 1, 100);
  Gosub(ReturnTravelOrdinate, OrdinateAt);
  EXPECT_EQ(5, LastMessageBox().count);
  EXPECT_EQ("Line:175\nSubscript out of range\nContinue?", LastMessageBox().text);
  EXPECT_EQ("Unhandled Error #9", LastMessageBox().caption);
  EXPECT_EQ(0, Read(program.axleOrd, 1));
  EXPECT_FALSE(ErrorPending());
}

}  // namespace
}  // namespace trevana
