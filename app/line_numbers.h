// The BASIC line numbers of the statements inside the program's numbered ranges, one per
// statement in source order. The statement check receives them and the error dialog shows them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace trevana {

// The effect of one placement (method 1 at 145-155, methods 2 and 3 at 118-128).
struct EffectLines {
  uint32_t effectZero;     // effect = 0
  uint32_t forAxle;        // FOR i = 1 TO axleCount
  uint32_t axlePosition;   // axlePos(i) = axleX(i) + firstAxlePos
  uint32_t gosubOrdinate;  // GOSUB OrdinateAt
  uint32_t effectSum;      // effect = effect + axleOrd(i) * axleP(i)
  uint32_t nextAxle;       // NEXT i
  uint32_t ifGreater;      // IF effect > maxEffect THEN
  uint32_t maxEffect;      // maxEffect = effect
  uint32_t maxPosition;    // maxPosition = firstAxlePos
  int32_t ordinateReturn;  // return point of its GOSUB OrdinateAt
};
inline constexpr EffectLines travelEffectLines{118, 119, 120, 121, 122, 123, 124, 125, 126, 15};
inline constexpr EffectLines coordinateEffectLines{145, 146, 147, 148, 149, 150, 151, 152, 153, 17};

// OrdinateAt, 167-183.
struct OrdinateLines {
  uint32_t clear;       // axleOrd(i) = 0
  uint32_t forPoint;    // FOR k = 1 TO ilCount
  uint32_t ifExact;     // IF axlePos(i) = ilX(k) THEN
  uint32_t exactOrd;    //   axleOrd(i) = ilY(k)
  uint32_t exactEnd;    //   k = ilCount
  uint32_t ifSegment;   // IF ilX(k) > axlePos(i) AND axlePos(i) > ilX(k - 1) THEN
  uint32_t dY;          //   dY = ilY(k) - ilY(k - 1)
  uint32_t dX;          //   dX = ilX(k) - ilX(k - 1)
  uint32_t slope;       //   slope = dY / dX
  uint32_t rise;        //   rise = (axlePos(i) - ilX(k - 1)) * slope
  uint32_t segmentOrd;  //   axleOrd(i) = ilY(k - 1) + rise
  uint32_t segmentEnd;  //   k = ilCount
  uint32_t nextPoint;   // NEXT k
  uint32_t ret;         // RETURN
};
inline constexpr OrdinateLines ordinateLines{167, 168, 169, 170, 171, 173, 174,
                                             175, 176, 177, 178, 179, 181, 183};

// TrackOrdinateRange inside the point entry, 249-254.
struct RangeLines {
  uint32_t ifMax;  // IF ilY(k) > ilMax THEN
  uint32_t max;    //   ilMax = ilY(k)
  uint32_t ifMin;  // IF ilY(k) < ilMin THEN
  uint32_t min;    //   ilMin = ilY(k)
};
inline constexpr RangeLines rangeLines{249, 250, 252, 253};

// The vehicle totals after the axles, 212-214.
struct TotalsLines {
  uint32_t centroid;  // centroid = momentSum / vehicleWeight
  uint32_t cut;       // centroid = INT(centroid * 1000) / 1000
  uint32_t length;    // vehicleLength = axleX(axleCount) - axleX(1)
};
inline constexpr TotalsLines totalsLines{212, 213, 214};

// The polyline of the diagram, 287-289.
struct PolylineLines {
  uint32_t forSegment;  // FOR j = 1 TO ilCount - 1
  uint32_t line;        // LINE (point j)-(point j + 1), 3
  uint32_t next;        // NEXT j
};
inline constexpr PolylineLines polylineLines{287, 288, 289};

// AdvanceVehicle, 161-164.
struct AdvanceLines {
  uint32_t step;  // firstAxlePos = firstAxlePos + increment
  uint32_t ret;   // RETURN
};
inline constexpr AdvanceLines advanceLines{162, 163};

// Every line of a table lies in its range, in source order.
template <typename T, std::size_t N>
constexpr bool Ascending(const T (&lines)[N], uint32_t first, uint32_t last) {
  for (std::size_t n = 0; n < N; ++n) {
    if (lines[n] < first || lines[n] > last) return false;
    if (n > 0 && lines[n] <= lines[n - 1]) return false;
  }
  return true;
}
static_assert([] {
  const EffectLines& t = travelEffectLines;
  const uint32_t l[] = {t.effectZero, t.forAxle,   t.axlePosition, t.gosubOrdinate, t.effectSum,
                        t.nextAxle,   t.ifGreater, t.maxEffect,    t.maxPosition};
  return Ascending(l, 118, 128);
}());
static_assert([] {
  const EffectLines& t = coordinateEffectLines;
  const uint32_t l[] = {t.effectZero, t.forAxle,   t.axlePosition, t.gosubOrdinate, t.effectSum,
                        t.nextAxle,   t.ifGreater, t.maxEffect,    t.maxPosition};
  return Ascending(l, 145, 155);
}());
static_assert([] {
  const OrdinateLines& t = ordinateLines;
  const uint32_t l[] = {t.clear,      t.forPoint,   t.ifExact,   t.exactOrd, t.exactEnd,
                        t.ifSegment,  t.dY,         t.dX,        t.slope,    t.rise,
                        t.segmentOrd, t.segmentEnd, t.nextPoint, t.ret};
  return Ascending(l, 167, 183);
}());
static_assert([] {
  const uint32_t l[] = {rangeLines.ifMax, rangeLines.max, rangeLines.ifMin, rangeLines.min};
  return Ascending(l, 249, 254);
}());
static_assert([] {
  const uint32_t l[] = {totalsLines.centroid, totalsLines.cut, totalsLines.length};
  return Ascending(l, 212, 214);
}());
static_assert([] {
  const uint32_t l[] = {polylineLines.forSegment, polylineLines.line, polylineLines.next};
  return Ascending(l, 287, 289);
}());
static_assert([] {
  const uint32_t l[] = {advanceLines.step, advanceLines.ret};
  return Ascending(l, 161, 164);
}());

// Return-point numbers of the GOSUB statements, 1 upward in source order.
enum ReturnPoint : int32_t {
  ReturnResetAnalysis = 1,        // line 25
  ReturnBannerWait = 2,           // line 26
  ReturnMenuOption = 3,           // line 40
  ReturnOption1Placement = 4,     // line 41
  ReturnOption2Vehicle = 5,       // line 42
  ReturnOption2Placement = 6,     // line 42
  ReturnDefineLine = 7,           // line 47
  ReturnDrawDiagram = 8,          // line 48
  ReturnFirstVehicle = 9,         // line 49
  ReturnFirstPlacement = 10,      // line 50
  ReturnReportWait = 11,          // line 59
  ReturnMethodOption = 12,        // line 82
  ReturnCoordinates = 13,         // line 84
  ReturnTravel = 14,              // line 86
  ReturnTravelOrdinate = 15,      // line 121
  ReturnAdvance = 16,             // line 130
  ReturnCoordinateOrdinate = 17,  // line 148
  ReturnVehicleWait = 18,         // line 225
  ReturnLineWait = 19,            // line 256
  ReturnDiagramWait = 20,         // line 294
};

}  // namespace trevana
