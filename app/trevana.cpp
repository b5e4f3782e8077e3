// The analysis program's main routine: banner, first-time sequence or menu, report; and its
// small subroutines ResetAnalysis, WaitForKey and ReadOption.
#include "program.h"

namespace trevana {

// The statements stand one to a line with their BASIC line numbers aligned in a column, as
// in the program's listing; the formatter leaves them so.
// clang-format off

void MainRoutine() {
  // The frame's temporary mark is copied into program.mark so that At() in every subroutine, not
  // only this routine, releases a statement's temporary strings back to the same point.
  RoutineFrame frame;
  EnterMainRoutine(&frame);
  program.mark = frame.temporaryMark;
  // Only the first entry declares anything, because the created flag stays set. After RUN and the
  // jump back to restart, the cleared variables, arrays and strings are reused as they are.
  DeclareProgramData();
  ProgramVariables& v = *program.v;

// Option 3 jumps back here after RunStatement has reset the screen and cleared the program data.
// The banner then shows again, and ResetAnalysis empties ilDefined, so the next loop pass takes
// the first-time sequence.
restart:
  ClsStatement(0, 0, 0);                                                         At(2);
  PrintEnd();                                                                    At(9);
  PrintEnd();                                                                    At(10);
  PrintEnd();                                                                    At(11);
  PrintItem("                     Trevana"); PrintEnd();                         At(12);
  PrintItem("           Influence line analysis by Trevana Engineering"); PrintEnd(); At(13);
  PrintEnd();                                                                    At(14);
  PrintItem("           Trevana Engineering, 14 Quarry Road, Millbank"); PrintEnd(); At(15);
  PrintEnd();                                                                    At(16);
  PrintItem("                      (user accepts responsibity)"); PrintEnd();      At(17);
  PrintEnd();                                                                    At(18);
  PrintEnd();                                                                    At(19);
  PrintEnd();                                                                    At(20);
  PrintEnd();                                                                    At(21);
  PrintEnd();                                                                    At(22);
  PrintEnd();                                                                    At(23);
  PrintEnd();                                                                    At(24);
  // ResetAnalysis leaves ilDefined empty, so the loop's first pass skips the menu and runs the
  // first-time sequence instead.
  Gosub(ReturnResetAnalysis, ResetAnalysis);                                     At(25);
  Gosub(ReturnBannerWait, WaitForKey);                                           At(26);

  // Each pass either shows the menu (ilDefined is "done") or runs the first-time sequence
  // (ilDefined is empty), then reports the maximum effect. The pass ends with a check for the key
  // "e".
  for (;;) {                                                                     At(27);  // DO
    // Condition also yields true while a runtime error is pending, so the branch is entered and
    // the following At reports the error before anything else runs.
    bool menu = Condition(Equals(program.ilDefined, "done"));                    At(28);
    if (menu) {
      PrintEnd();                                                                At(29);
      PrintItem("Select Option:"); PrintEnd();                                   At(30);
      PrintEnd();                                                                At(31);
      PrintEnd();                                                                At(32);
      PrintComma(); PrintItem("1. New Vehicle Position"); PrintEnd();            At(33);
      PrintEnd();                                                                At(34);
      PrintComma(); PrintItem("2. New Vehicle Definition"); PrintEnd();          At(35);
      PrintEnd();                                                                At(36);
      PrintComma(); PrintItem("3. Restart"); PrintEnd();                         At(37);
      PrintEnd();                                                                At(38);
      PrintComma(); PrintItem("4. End"); PrintEnd();                             At(39);
      Gosub(ReturnMenuOption, ReadOption);                                       At(40);
      if (Condition(v.option == 1)) {                                            At(41);
        Gosub(ReturnOption1Placement, ChoosePlacement);                          At(41);
        // Storing 1 again means a value left in option by the placement subroutine cannot also
        // trigger the IFs for 2, 3 or 4 in this same pass. The IFs are separate, not an else
        // chain.
        v.option = 1;                                                            At(41);
      }
      if (Condition(v.option == 2)) {                                            At(42);
        Gosub(ReturnOption2Vehicle, DefineVehicle);                              At(42);
        Gosub(ReturnOption2Placement, ChoosePlacement);                          At(42);
        // Storing 2 here likewise keeps the tests for 3 and 4 false for the rest of this pass.
        v.option = 2;                                                            At(42);
      }
      if (Condition(v.option == 3)) {                                            At(43);
        // RUN restarts the routine at its first statement, so control jumps to restart rather than
        // continuing the loop.
        RunStatement();
        goto restart;
      }
      if (Condition(v.option == 4)) {                                            At(44);
        EndStatement();
      }
    }
    // This is tested after the menu, so the first-time sequence runs only while ilDefined is
    // empty. Once the influence line is entered, ilDefined holds "done" and later passes show the
    // menu.
    bool firstTime = Condition(Equals(program.ilDefined, ""));                   At(46);
    if (firstTime) {
      Gosub(ReturnDefineLine, DefineInfluenceLine);                              At(47);
      Gosub(ReturnDrawDiagram, DrawDiagram);                                     At(48);
      Gosub(ReturnFirstVehicle, DefineVehicle);                                  At(49);
      Gosub(ReturnFirstPlacement, ChoosePlacement);                              At(50);
    }
    PrintEnd();                                                                  At(52);
    PrintEnd();                                                                  At(53);
    // The report comes after either branch. Zeroing maxEffect and maxPosition right after printing
    // them starts the next placement's running maximum afresh.
    PrintItem("Max Effect = "); PrintSingle(v.maxEffect); PrintEnd();            At(54);
    v.maxEffect = 0;                                                             At(55);
    PrintEnd();                                                                  At(56);
    PrintItem("with vehicle centroid = ");
    // The sum is formed in extended precision and then rounded once to SINGLE. For example,
    // maxPosition 4.5 and centroid 1.25 print as 5.75.
    PrintSingle(StoreSingle(Extended(v.maxPosition) + Extended(v.centroid))); PrintEnd(); At(57);
    v.maxPosition = 0;                                                           At(58);
    Gosub(ReturnReportWait, WaitForKey);                                         At(59);
    // Inkey does not wait: after a short pause it returns whatever key is waiting, or an empty
    // string. The loop ends only when that key is "e"; any other result leads to another pass.
    bool leave = Condition(Equals(Inkey(), "e"));                                At(60);
    if (leave) break;
  }                                                                              // 61 LOOP
  // END never returns, so MainRoutine never falls off its end.
  EndStatement();                                                                // 62 END
}


// Prints four blank lines and a prompt, polls INKEY$ until some key arrives, then clears the
// screen. Each empty poll sleeps inside Inkey, so the loop idles instead of spinning.
void WaitForKey() {                                                              // 259
  PrintEnd();                                                                    At(260);
  PrintEnd();                                                                    At(261);
  PrintEnd();                                                                    At(262);
  PrintEnd();                                                                    At(263);
  PrintItem("                      Press any key to Continue"); PrintEnd();      At(264);
  for (;;) {                                                                     At(265);  // DO
    // A pending error also ends the wait, so the At that follows can report it.
    bool done = Condition(!Equals(Inkey(), ""));                                 At(266);  // LOOP UNTIL INKEY$ <> ""
    if (done) break;
  }
  ClsStatement(0, 0, 0);                                                         At(267);
  // The popped number is what Gosub compares with its own return point; a mismatch raises error 3.
  ReturnStatement();                                                             At(268);
}

// Clears ilDefined so the first-time sequence runs again. ilMax and ilMin restart at 0, so the
// extremes are measured from zero.
void ResetAnalysis() {                                                           // 271
  AssignText(program.ilDefined, "");                                            At(272);
  program.v->effect = 0;                                                         At(273);
  program.v->ilMax = 0;                                                          At(274);
  program.v->ilMin = 0;                                                          At(275);
  ReturnStatement();                                                             At(276);
}

// Loops until one of the keys 1 to 4 is read, storing its number in option. Every other key,
// including none, is discarded.
void ReadOption() {                                                              // 308
  ProgramVariables& v = *program.v;
  for (;;) {                                                                     At(309);  // DO
    // The INKEY$ result is a temporary string that At releases. Copying it into optionKey keeps
    // the key readable for all four comparisons.
    AssignValue(program.optionKey, Inkey());                                     At(310);
    if (Condition(Equals(program.optionKey, "1"))) {                             At(311);
      v.option = 1;                                                              At(311);
      // RETURN must pop the stack before the C++ return leaves, because Gosub checks the popped
      // number after the subroutine call comes back.
      ReturnStatement();                                                         At(311);
      return;
    }
    if (Condition(Equals(program.optionKey, "2"))) {                             At(312);
      v.option = 2;                                                              At(312);
      ReturnStatement();                                                         At(312);
      return;
    }
    if (Condition(Equals(program.optionKey, "3"))) {                             At(313);
      v.option = 3;                                                              At(313);
      ReturnStatement();                                                         At(313);
      return;
    }
    if (Condition(Equals(program.optionKey, "4"))) {                             At(314);
      v.option = 4;                                                              At(314);
      ReturnStatement();                                                         At(314);
      return;
    }
  }                                                                              // 315 LOOP
}

// clang-format on

}  // namespace trevana
