// The analysis program's data and the statement helpers its routines are written with.
//
// The program is one main routine with GOSUB subroutines. Each C++ line is one BASIC statement:
// a call into the runtime or one assignment, followed by At(line), the per-statement step (the
// statement check with the BASIC line number when eventPending is set, then the statement's
// temporary strings released). The variables live in static storage created on the first entry
// and cleared by RUN; the six arrays (elements 0 to 50) are reached through their descriptors.
#pragma once

#include <cstdint>

#include "computation.h"
#include "lifecycle/lifecycle.h"
#include "line_numbers.h"
#include "screen/screen.h"
#include "trevana.h"
#include "values/values.h"

namespace trevana {

using namespace runtime;

// The numeric variables, one block of static storage (all SINGLE).
struct ProgramVariables {
  float axleCount;            // number of axles, as entered
  float ilCount;              // number of influence-line points, as entered
  float momentSum;            // sum of axleX(i) x axleP(i)
  float vehicleWeight;        // sum of axleP(i)
  float centroid;             // centroid offset, cut at the third decimal
  float vehicleLength;        // axleX(axleCount) - axleX(1)
  float ilMax;                // largest ordinate entered (from 0)
  float ilMin;                // smallest ordinate entered (from 0)
  float firstAxlePos;         // the vehicle's reference position
  float effect;               // load effect of the current placement
  float maxEffect;            // largest effect since the last report
  float maxPosition;          // firstAxlePos of that placement
  float startPos;             // travel start (the defined position in method 3)
  float finishPos;            // travel finish
  float travelRange;          // finishPos - startPos
  float incrementCount;       // increments of method 2
  float increment;            // step of firstAxlePos
  float option;               // last key read by ReadOption: 1 to 4
  float xScale;               // diagram: pixels per metre
  float yScale;               // diagram: pixels per ordinate unit
  float dY, dX, slope, rise;  // interpolation of one segment
  float i;                    // axle loop variable
  float j;                    // inner placement loop and diagram segment loop variable
  float k;                    // point loop variable (point entry and the ordinate search)
  float pointNo;              // outer loop of method 1 over the points
};

// Everything the program declares, created once on the first entry of the main routine.
struct ProgramData {
  ProgramVariables* v = nullptr;       // the numeric variables
  ArrayDescriptor* axleX = nullptr;    // offset of axle i along the vehicle
  ArrayDescriptor* axleP = nullptr;    // load of axle i
  ArrayDescriptor* axlePos = nullptr;  // structure position of axle i
  ArrayDescriptor* axleOrd = nullptr;  // influence ordinate under axle i
  ArrayDescriptor* ilX = nullptr;      // position of point k
  ArrayDescriptor* ilY = nullptr;      // ordinate of point k
  BasicString* ilDefined = nullptr;    // "done" once the influence line is entered
  BasicString* optionKey = nullptr;    // the last INKEY$ text of ReadOption
  uint32_t mark = 0;                   // the routine's temporary mark
  bool created = false;                // the declarations have run
};
extern ProgramData program;

// Runs the declarations on the first entry: variables, arrays and strings, registered so that
// RUN clears them.
void DeclareProgramData();

// ---- The per-statement step ------------------------------------------------------------------

inline void At(uint32_t line) {
  STMT(line, program.mark);
}

// The condition of an IF, DO or LOOP: true while a runtime error is pending, so that the check
// reports it before the program goes on.
inline bool Condition(bool value) {
  return value || ErrorPending();
}

// ---- Array elements ----------------------------------------------------------------------------

// A(s) read: element 0 when s is outside the array (error 9 raised).
float Read(ArrayDescriptor* array, float subscript);
// A(s) = value: skipped when s is outside the array (error 9 raised).
void Store(ArrayDescriptor* array, float subscript, float value);
// Address of A(s) as an INPUT target: element 0 (with error 9 pending, INPUT does nothing).
float* ElementTarget(ArrayDescriptor* array, float subscript);

// ---- PRINT -----------------------------------------------------------------------------------
// String items, commas, numbers and the end of a PRINT are the runtime's PrintItem,
// PrintComma, PrintSingle (STR$ of the value and one space, as one item) and PrintEnd.

// ---- INPUT -----------------------------------------------------------------------------------

// Question form: "? " then the entry, then a new line.
void InputQuestion(float* target);
// Inline form: the cursor stays after the entry.
void InputInline(float* target);
// Row-end form: a new line after the entry.
void InputRowEnd(float* target);

// ---- Strings -----------------------------------------------------------------------------------

// INKEY$ as a temporary; sleeps 10 ms when no key is waiting, so key loops idle.
BasicString* Inkey();
// s = literal / s = INKEY$ result.
void AssignText(BasicString* s, const char* literal);
void AssignValue(BasicString* s, BasicString* value);
// s = literal (BASIC comparison of a string with a literal).
bool Equals(BasicString* s, const char* literal);

// ---- GOSUB and RETURN --------------------------------------------------------------------------

// GOSUB: pushes the return point and runs the subroutine; its RETURN pops it. A RETURN that
// pops another number than this GOSUB's is error 3.
void Gosub(int32_t returnPoint, void (*subroutine)());
// RETURN: pops the return point (error 3 when the stack is empty).
void ReturnStatement();

// ---- The subroutines ---------------------------------------------------------------------------

void ResetAnalysis();
void WaitForKey();
void ReadOption();
void DefineInfluenceLine();
void DrawDiagram();
void DefineVehicle();
void ChoosePlacement();
void PlaceAtCoordinates();
void TravelOrLocate();
// Lines 114-131 of TravelOrLocate: the travel table from startPos to finishPos.
void TravelTable();
void OrdinateAt();
void AdvanceVehicle();
// The effect of one placement at firstAxlePos, with the running maximum (inline code of both
// placement methods, each copy with its own line numbers).
void EffectAt(const EffectLines& lines);

}  // namespace trevana
