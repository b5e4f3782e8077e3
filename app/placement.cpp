// The analysis program's placements: the method menu, method 1 over the influence-line points,
// methods 2 and 3 along the structure, the effect of one placement and the ordinate search.
#include "program.h"

namespace trevana {

// The statements stand one to a line with their BASIC line numbers aligned in a column, as
// in the program's listing; the formatter leaves them so.
// clang-format off

void ChoosePlacement() {                                                         // 64
  ProgramVariables& v = *program.v;
  ClsStatement(0, 0, 0);                                                         At(66);
  PrintEnd();                                                                    At(67);
  PrintEnd();                                                                    At(68);
  PrintItem("Input method of calculation (1), (2) or (3)"); PrintEnd();          At(69);
  PrintEnd();                                                                    At(70);
  PrintEnd();                                                                    At(71);
  PrintEnd();                                                                    At(72);
  PrintEnd();                                                                    At(73);
  PrintItem("    (1) Vehicle to travel with axle positions to coincide with"); PrintEnd(); At(74);
  PrintItem("        input I.L. coordinates."); PrintEnd();                      At(75);
  PrintEnd();                                                                    At(76);
  PrintEnd();                                                                    At(77);
  PrintItem("    (2) Vehicle to travel over defined range at set increments."); PrintEnd(); At(78);
  PrintEnd();                                                                    At(79);
  PrintEnd();                                                                    At(80);
  PrintItem("    (3) Vehicle at defined location"); PrintEnd();                  At(81);
  // Only option 1 goes to method 1; every other value, 3 or anything else typed, goes to
  // TravelOrLocate, which picks method 2 on exactly 2 and method 3 otherwise.
  Gosub(ReturnMethodOption, ReadOption);                                         At(82);
  if (Condition(v.option == 1)) {                                                At(83);
    Gosub(ReturnCoordinates, PlaceAtCoordinates);                                At(84);
  } else {                                                                       // 85 ELSE
    Gosub(ReturnTravel, TravelOrLocate);                                         At(86);
  }                                                                              // 87 END IF
  ReturnStatement();                                                             At(88);
}

void TravelOrLocate() {                                                          // 90
  ProgramVariables& v = *program.v;
  ClsStatement(0, 0, 0);                                                         At(91);
  PrintEnd();                                                                    At(92);
  if (Condition(v.option == 2)) {                                                At(93);
    PrintItem("Vehicle to travel over defined range at set increments."); PrintEnd(); At(94);
    PrintEnd();                                                                  At(95);
    PrintEnd();                                                                  At(96);
    PrintItem("Enter start postion of first axle ");                             At(97);
    InputQuestion(&v.startPos);                                                  At(98);
    PrintItem("Enter finish postion of first axle ");                            At(99);
    InputQuestion(&v.finishPos);                                                 At(100);
    // The range is printed inside the next prompt, so it has to be computed before the count is
    // asked for.
    v.travelRange = Difference(v.finishPos, v.startPos);                         At(101);
    PrintItem("Enter number of increments for vehicle to travel ");
    PrintSingle(v.travelRange); PrintItem(" metres");                            At(102);
    InputQuestion(&v.incrementCount);                                            At(103);
    // The increment is range over count: start 0, finish 10 and 4 increments give 2.5, so rows at
    // 0, 2.5, 5, 7.5 and 10. A count of 0 gives an infinite increment (not a number when the range
    // is 0 too), and a finish below the start gives a negative one; TravelTable then stops after
    // its first row.
    v.increment = Quotient(v.travelRange, v.incrementCount);                     At(104);
  } else {                                                                       // 105 ELSE
    PrintItem("Vehicle at defined location"); PrintEnd();                        At(106);
    PrintEnd();                                                                  At(107);
    PrintEnd();                                                                  At(108);
    PrintItem("Enter postion of first axle ");                                   At(109);
    InputQuestion(&v.startPos);                                                  At(110);
    // Method 3 is a travel of one placement: the finish equals the start and the step of 100
    // carries the position past it, so TravelTable prints a single row; for example, a start of 12
    // steps to 112, which is greater than 12.
    v.finishPos = v.startPos;                                                    At(111);
    v.increment = 100;                                                           At(112);
  }                                                                              // 113 END IF
  // A plain call rather than a GOSUB, so it takes no return point and does not end with a
  // ReturnStatement of its own.
  TravelTable();                                                                 // 114-131
  ReturnStatement();                                                             At(132);
}

// The placements of methods 2 and 3 from startPos in steps of increment, one row each.
void TravelTable() {
  ProgramVariables& v = *program.v;
  // The loop tests its end only after a placement, as DO ... LOOP UNTIL does, so the start
  // position always gets a row, even when it already lies past the finish.
  v.firstAxlePos = v.startPos;                                                   At(114);
  PrintEnd();                                                                    At(115);
  PrintComma(); PrintItem("Firstaxle"); PrintComma(); PrintItem("IL"); PrintEnd(); At(116);
  for (;;) {                                                                     At(117);  // DO
    EffectAt(travelEffectLines);                                                 // 118-128
    PrintComma(); PrintSingle(v.firstAxlePos); PrintComma(); PrintSingle(v.effect);
    PrintEnd();                                                                  At(129);
    // The position before the step is kept so TravelEnds can see whether adding the increment
    // changed it at all.
    const float before = v.firstAxlePos;
    Gosub(ReturnAdvance, AdvanceVehicle);                                        At(130);
    // LOOP UNTIL firstAxlePos > finishPos, or a travel that could never get there.
    bool done = Condition(TravelEnds(before, v.firstAxlePos, v.increment, v.finishPos)); At(131);
    if (done) break;
  }
}

void PlaceAtCoordinates() {                                                      // 134
  ProgramVariables& v = *program.v;
  ClsStatement(0, 0, 0);                                                         At(135);
  PrintEnd();                                                                    At(136);
  PrintItem("Vehicle to travel with axle positions to coincide with input I.L. coordinates.");
  PrintEnd();                                                                    At(137);
  PrintEnd();                                                                    At(138);
  PrintEnd();                                                                    At(139);
  PrintComma(); PrintItem("First Axle"); PrintComma(); PrintItem("Centroid");
  PrintComma(); PrintItem("Effect"); PrintEnd();                                 At(140);
  PrintEnd();                                                                    At(141);
  const float points = v.ilCount;
  v.pointNo = 1;                                                                 At(142);  // FOR pointNo = 1 TO ilCount
  while (ForContinues(v.pointNo, points)) {
    const float axles = v.axleCount;
    v.j = 1;                                                                     At(143);  // FOR j = 1 TO axleCount
    while (ForContinues(v.j, axles)) {
      // Method 1 puts each axle in turn on the point, last axle first: with 3 axles, j = 1 takes
      // axle 3 and j = 3 takes axle 1. Subtracting that axle's offset gives the first-axle
      // position at which EffectAt's axleX + firstAxlePos lands on the point, up to single
      // rounding.
      v.firstAxlePos = PositionOnPoint(Read(program.ilX, v.pointNo),
                                       Read(program.axleX, ReverseAxleIndex(v.axleCount, v.j))); At(144);
      // EffectAt also updates maxEffect and maxPosition, so the maximum runs over every placement
      // of every point.
      EffectAt(coordinateEffectLines);                                           // 145-155
      PrintComma(); PrintSingle(v.firstAxlePos); PrintComma();
      // The centroid column is first-axle position plus centroid, rounded to single for printing
      // and not kept in any variable.
      PrintSingle(StoreSingle(Extended(v.firstAxlePos) + Extended(v.centroid))); PrintComma();
      PrintSingle(v.effect); PrintEnd();                                         At(156);
      v.j = ForStep(v.j);                                                        At(157);  // NEXT j
    }
    v.pointNo = ForStep(v.pointNo);                                              At(158);  // NEXT pointNo
  }
  ReturnStatement();                                                             At(159);
}

void EffectAt(const EffectLines& lines) {
  ProgramVariables& v = *program.v;
  // The effect is rebuilt from zero for each placement; maxEffect is not reset here, so each
  // placement is compared against the largest effect seen before this call.
  v.effect = 0;                                                                  At(lines.effectZero);
  const float axles = v.axleCount;
  v.i = 1;                                                                       At(lines.forAxle);  // FOR i = 1 TO axleCount
  while (ForContinues(v.i, axles)) {
    Store(program.axlePos, v.i, Sum(Read(program.axleX, v.i), v.firstAxlePos));  At(lines.axlePosition);
    // OrdinateAt reads the axle subscript from v.i, writes axleOrd(i) and runs its own loop in
    // v.k, so v.i must be set before the GOSUB and no caller may be counting in k.
    Gosub(lines.ordinateReturn, OrdinateAt);                                     At(lines.gosubOrdinate);
    // Example: ordinates of about 0.4 and 0.8 under axles of 100 and 50 kN give 0 + 40 = 40, then
    // 40 + 40 = 80.
    v.effect = SumOfProduct(v.effect, Read(program.axleOrd, v.i), Read(program.axleP, v.i)); At(lines.effectSum);
    v.i = ForStep(v.i);                                                          At(lines.nextAxle);  // NEXT i
  }
  // Strictly greater, so on a tie the earlier placement keeps maxPosition.
  if (Condition(v.effect > v.maxEffect)) {                                       At(lines.ifGreater);
    v.maxEffect = v.effect;                                                      At(lines.maxEffect);
    v.maxPosition = v.firstAxlePos;                                              At(lines.maxPosition);
  }
}

void AdvanceVehicle() {                                                          // 161
  ProgramVariables& v = *program.v;
  // The sum is stored as a single: at a position of 16777216 an increment of 1 rounds back to the
  // same value, which TravelEnds then detects.
  v.firstAxlePos = Sum(v.firstAxlePos, v.increment);                             At(advanceLines.step);
  ReturnStatement();                                                             At(advanceLines.ret);
}

void OrdinateAt() {
  ProgramVariables& v = *program.v;
  const OrdinateLines& l = ordinateLines;
  ArrayDescriptor* ilX = program.ilX;
  ArrayDescriptor* ilY = program.ilY;
  // Cleared first so an axle that falls on no point and in no segment, off either end of the line,
  // keeps an ordinate of 0.
  Store(program.axleOrd, v.i, 0);                                                At(l.clear);
  const float points = v.ilCount;
  v.k = 1;                                                                       At(l.forPoint);  // FOR k = 1 TO ilCount
  while (ForContinues(v.k, points)) {
    if (Condition(Read(program.axlePos, v.i) == Read(ilX, v.k))) {               At(l.ifExact);
      Store(program.axleOrd, v.i, Read(ilY, v.k));                               At(l.exactOrd);
      // Setting k to ilCount makes the NEXT k below end the loop, but the segment test that
      // follows still runs once in this pass, now against the last segment.
      v.k = v.ilCount;                                                           At(l.exactEnd);
    }
    const float below = Difference(v.k, 1);  // the subscript k - 1
    // Both comparisons are always evaluated (BASIC AND of two truth values).
    const bool right = Read(ilX, v.k) > Read(program.axlePos, v.i);
    const bool left = Read(program.axlePos, v.i) > Read(ilX, below);
    // Both tests are strict, so a segment never takes a position equal to either of its end X
    // values; those are left to the exact test above.
    if (Condition(right && left)) {                                              At(l.ifSegment);
      // Linear interpolation from the segment's left point: points (0, 0) and (10, 1) with the
      // axle at 4 give dY 1, dX 10, slope about 0.1, rise about 0.4 and an ordinate of about 0.4.
      v.dY = Difference(Read(ilY, v.k), Read(ilY, below));                       At(l.dY);
      v.dX = Difference(Read(ilX, v.k), Read(ilX, below));                       At(l.dX);
      v.slope = Quotient(v.dY, v.dX);                                            At(l.slope);
      v.rise = Rise(Read(program.axlePos, v.i), Read(ilX, below), v.slope);      At(l.rise);
      Store(program.axleOrd, v.i, Sum(Read(ilY, below), v.rise));                At(l.segmentOrd);
      // Ending the loop here keeps the ordinate of the first segment that matched.
      v.k = v.ilCount;                                                           At(l.segmentEnd);
    }
    v.k = ForStep(v.k);                                                          At(l.nextPoint);  // NEXT k
  }
  ReturnStatement();                                                             At(l.ret);
}

// clang-format on

}  // namespace trevana
