// The application's arithmetic: single-precision values computed in x87 extended precision and
// rounded once when stored, exactly as the analysis program evaluates them.
//
// Every function is one assignment (or one test) of the analysis program, taking the values the
// statement reads and returning the value it stores. The main routine calls them statement by
// statement; the tests drive them in tables.
#pragma once

#include <cstdint>

#include "ground/single_rounding.h"

namespace trevana {

// The wider format of one statement's arithmetic (the x87 80-bit format on this machine).
using Extended = long double;

// Rounds the statement's extended result to the single-precision variable it is stored in
// (through the helper no optimiser can see through: the stored value is always the SINGLE).
inline float StoreSingle(Extended value) {
  return runtime::RoundToSingle(value);
}

// FOR var = 1 TO count: the body runs while var is not greater than count, compared in
// double precision (so a count that is not a number ends the loop at once).
inline bool ForContinues(float var, float count) {
  return static_cast<double>(var) <= static_cast<double>(count);
}

// NEXT var: var + 1 stored as a single.
inline float ForStep(float var) {
  return StoreSingle(Extended(var) + 1);
}

// sum + a * b (the moment sum of the vehicle and the effect of a placement).
inline float SumOfProduct(float sum, float a, float b) {
  return StoreSingle(Extended(sum) + Extended(a) * Extended(b));
}

// a + b and a - b (the weight sum, the length, the travel range, dY, dX, the position step).
inline float Sum(float a, float b) {
  return StoreSingle(Extended(a) + Extended(b));
}
inline float Difference(float a, float b) {
  return StoreSingle(Extended(a) - Extended(b));
}

// a / b with IEEE results for a zero divisor (the slope, the centroid, the increment).
inline float Quotient(float a, float b) {
  return StoreSingle(Extended(a) / Extended(b));
}

// The centroid cut toward minus infinity at the third decimal: floor(centroid x 1000) / 1000,
// the product and floor in double precision, the division too, rounded once to single.
float CutToThousandths(float centroid);

// rise = (x - x0) x slope.
inline float Rise(float x, float x0, float slope) {
  return StoreSingle((Extended(x) - Extended(x0)) * Extended(slope));
}

// The first-axle position for method 1: point position minus the offset of the axle on it.
inline float PositionOnPoint(float pointX, float axleOffset) {
  return Difference(pointX, axleOffset);
}

// The index expression axleCount - j + 1 of method 1 (the last axle first).
inline float ReverseAxleIndex(float axleCount, float j) {
  return StoreSingle(Extended(axleCount) - Extended(j) + 1);
}

// The diagram's scales: 540 / last position and 100 / (ilMax - ilMin).
inline float DiagramXScale(float lastX) {
  return StoreSingle(Extended(540) / Extended(lastX));
}
inline float DiagramYScale(float ilMax, float ilMin) {
  return StoreSingle(Extended(100) / (Extended(ilMax) - Extended(ilMin)));
}

// A point's screen coordinates: column x x xScale + 50, row 300 - y x yScale, each passed to
// LINE as a single.
inline float DiagramColumn(float x, float xScale) {
  return StoreSingle(Extended(x) * Extended(xScale) + 50);
}
inline float DiagramRow(float y, float yScale) {
  return StoreSingle(300 - Extended(y) * Extended(yScale));
}

// The travel loop of methods 2 and 3 after one step from oldPos to newPos: true when the loop
// ends. It ends when the position has passed the finish (the program's own test), and also when
// it could never get there: an increment that is not a positive number, or a position that the
// increment no longer changes. The guard stops after the placement that showed it, so such a
// travel prints one row instead of rows for ever.
bool TravelEnds(float oldPos, float newPos, float increment, float finishPos);

}  // namespace trevana
