// The analysis program's input screens: the influence line (with its ordinate range) and the
// vehicle (with its totals and summary).
#include "program.h"

namespace trevana {

// The statements stand one to a line with their BASIC line numbers aligned in a column, as
// in the program's listing; the formatter leaves them so.
// clang-format off

void DefineInfluenceLine() {                                                     // 232
  ProgramVariables& v = *program.v;
  // The marker is assigned on entry, before the count or any point is read, so it is already set
  // while the point table is being typed.
  AssignText(program.ilDefined, "done");                                         At(233);
  PrintEnd();                                                                    At(234);
  PrintEnd();                                                                    At(235);
  PrintEnd();                                                                    At(236);
  PrintItem(" Enter number of coordinates to define the I.L. Diagram:   ");        At(237);
  // The count typed here is copied into points before the loop starts, so, as with a BASIC FOR
  // limit, the number of rows is fixed once the loop begins; a count under 1 or not a number gives
  // no rows.
  InputInline(&v.ilCount);                                                       At(238);
  PrintEnd();                                                                    At(239);
  PrintEnd();                                                                    At(240);
  PrintEnd();                                                                    At(241);
  PrintComma(); PrintItem("Position"); PrintComma(); PrintItem("X");
  PrintComma(); PrintItem("Y"); PrintEnd();                                      At(242);
  PrintEnd();                                                                    At(243);
  const float points = v.ilCount;
  v.k = 1;                                                                       At(244);  // FOR k = 1 TO ilCount
  while (ForContinues(v.k, points)) {
    PrintComma(); PrintSingle(v.k); PrintComma();                                At(245);
    InputInline(ElementTarget(program.ilX, v.k));                                At(246);
    PrintItem(""); PrintComma();                                                 At(247);
    InputRowEnd(ElementTarget(program.ilY, v.k));                                At(248);
    // TrackOrdinateRange
    if (Condition(Read(program.ilY, v.k) > v.ilMax)) {                           At(rangeLines.ifMax);
      // ilMax and ilMin are not reset in this routine, so the range grows from whatever they held
      // on entry; for example, starting from 0 and 0, ordinates 2 and 5 leave ilMax at 5 and ilMin
      // at 0.
      v.ilMax = Read(program.ilY, v.k);                                          At(rangeLines.max);
    }
    if (Condition(Read(program.ilY, v.k) < v.ilMin)) {                           At(rangeLines.ifMin);
      // The range found here feeds the diagram's vertical scale, 100 / (ilMax - ilMin), so a range
      // of zero gives an infinite scale.
      v.ilMin = Read(program.ilY, v.k);                                          At(rangeLines.min);
    }
    v.k = ForStep(v.k);                                                          At(255);  // NEXT k
  }
  // The GOSUB to WaitForKey comes back at ReturnLineWait, and only after that does this subroutine
  // return to its caller.
  Gosub(ReturnLineWait, WaitForKey);                                             At(256);
  ReturnStatement();                                                             At(257);
}

void DefineVehicle() {                                                           // 189
  ProgramVariables& v = *program.v;
  ClsStatement(0, 0, 0);                                                         At(190);
  PrintEnd();                                                                    At(192);
  PrintEnd();                                                                    At(193);
  PrintEnd();                                                                    At(194);
  PrintItem("Enter Number of Axles to Define the Vehicle:   ");                  At(195);
  InputInline(&v.axleCount);                                                     At(196);
  PrintEnd();                                                                    At(197);
  PrintEnd();                                                                    At(198);
  PrintEnd();                                                                    At(199);
  PrintComma(); PrintItem("Axle No."); PrintComma(); PrintItem("X(m)");
  PrintComma(); PrintItem("P(kN)"); PrintEnd();                                  At(200);
  PrintEnd();                                                                    At(201);
  // Both totals are cleared before the axle loop because each axle adds to them; without this a
  // second vehicle would be added onto the first one's totals.
  v.momentSum = 0;                                                               At(202);
  v.vehicleWeight = 0;                                                           At(203);
  const float axles = v.axleCount;
  v.i = 1;                                                                       At(204);  // FOR i = 1 TO axleCount
  while (ForContinues(v.i, axles)) {
    PrintComma(); PrintSingle(v.i); PrintComma();                                At(205);
    InputInline(ElementTarget(program.axleX, v.i));                              At(206);
    PrintItem(""); PrintComma();                                                 At(207);
    InputRowEnd(ElementTarget(program.axleP, v.i));                              At(208);
    // Each axle adds x times P in extended precision, rounded to single once per axle. Example:
    // axles at x = 0 with P = 100 and x = 4 with P = 50 give momentSum 0, then 200, and
    // vehicleWeight 150.
    v.momentSum = SumOfProduct(v.momentSum, Read(program.axleX, v.i), Read(program.axleP, v.i)); At(209);
    v.vehicleWeight = Sum(v.vehicleWeight, Read(program.axleP, v.i));            At(210);
    v.i = ForStep(v.i);                                                          At(211);  // NEXT i
  }
  // Centroid is moment over weight: the example gives 200 / 150 = 1.3333334 as a single. A total
  // weight of zero gives an IEEE infinity, or not a number when the moment sum is zero too, and
  // the routine carries on with it.
  v.centroid = Quotient(v.momentSum, v.vehicleWeight);                           At(totalsLines.centroid);
  // Cut toward minus infinity at the third decimal: 1.3333334 becomes floor(1333.3334) / 1000 =
  // 1.333, and -1.2345 becomes -1235 / 1000 = -1.235.
  v.centroid = CutToThousandths(v.centroid);                                     At(totalsLines.cut);
  // The length runs from the first axle entered to the last one, as typed: 4 - 0 = 4 metres in the
  // example; axles typed out of order can give a negative length.
  v.vehicleLength = Difference(Read(program.axleX, v.axleCount), Read(program.axleX, 1)); At(totalsLines.length);
  PrintEnd();                                                                    At(215);
  PrintEnd();                                                                    At(216);
  PrintEnd();                                                                    At(217);
  PrintItem("Centriod of Vehicle is at x = "); PrintSingle(v.centroid);
  PrintItem(" metres"); PrintEnd();                                              At(218);
  PrintEnd();                                                                    At(219);
  PrintItem("Total Vehicle Length        = "); PrintSingle(v.vehicleLength);
  PrintItem(" metres"); PrintEnd();                                              At(220);
  PrintEnd();                                                                    At(221);
  PrintItem("Total Vehicle Weight        = "); PrintSingle(v.vehicleWeight);
  PrintItem(" kN"); PrintEnd();                                                  At(222);
  PrintEnd();                                                                    At(223);
  PrintItem("Centriod will be used as Reference for Vehicle Position"); PrintEnd(); At(224);
  Gosub(ReturnVehicleWait, WaitForKey);                                          At(225);
  ReturnStatement();                                                             At(226);
}

// clang-format on

}  // namespace trevana
