// The analysis program's influence-line diagram: SCREEN 12, the base line, the verticals at the
// first and last point, the polyline through the points and the caption.
#include "program.h"
#include "screen/graphics.h"

namespace trevana {

// The statements stand one to a line with their BASIC line numbers aligned in a column, as
// in the program's listing; the formatter leaves them so.
// clang-format off

namespace {

constexpr uint32_t kFirstPointAndColour = kLineFirstPointGiven | kLineColourGiven;
constexpr uint32_t kBaseColour = 6;           // brown base line
constexpr uint32_t kLineColour = 3;           // cyan verticals and polyline

// LINE (x1, y1)-(x2, y2), colour.
void Line(float x1, float y1, float x2, float y2, uint32_t colour) {
  LineStatement(x1, y1, x2, y2, colour, 0, 0, kFirstPointAndColour);
}

}  // namespace

void DrawDiagram() {                                                             // 280
  ProgramVariables& v = *program.v;
  ArrayDescriptor* ilX = program.ilX;
  ArrayDescriptor* ilY = program.ilY;
  ClsStatement(0, 0, 0);                                                         At(281);
  ScreenStatement(12, 0, 0, 0, 0, kScreenModeGiven);                                            At(282);
  v.xScale = DiagramXScale(Read(ilX, v.ilCount));                                At(283);
  v.yScale = DiagramYScale(v.ilMax, v.ilMin);                                    At(284);
  Line(DiagramColumn(Read(ilX, 1), v.xScale), 300,
       DiagramColumn(Read(ilX, v.ilCount), v.xScale), 300, kBaseColour);        At(285);
  Line(DiagramColumn(Read(ilX, 1), v.xScale), 300,
       DiagramColumn(Read(ilX, 1), v.xScale), DiagramRow(Read(ilY, 1), v.yScale), kLineColour); At(286);
  const float segments = Difference(v.ilCount, 1);
  v.j = 1;                                                                       At(polylineLines.forSegment);  // FOR j = 1 TO ilCount - 1
  while (ForContinues(v.j, segments)) {
    const float next = Sum(v.j, 1);  // the subscript j + 1
    Line(DiagramColumn(Read(ilX, v.j), v.xScale), DiagramRow(Read(ilY, v.j), v.yScale),
         DiagramColumn(Read(ilX, next), v.xScale), DiagramRow(Read(ilY, next), v.yScale),
         kLineColour);                                                           At(polylineLines.line);
    v.j = ForStep(v.j);                                                          At(polylineLines.next);  // NEXT j
  }
  Line(DiagramColumn(Read(ilX, v.ilCount), v.xScale), 300,
       DiagramColumn(Read(ilX, v.ilCount), v.xScale), DiagramRow(Read(ilY, v.ilCount), v.yScale),
       kLineColour);                                                             At(290);
  LocateStatement(10, 1, 0, 0, 0, kLocateRowGiven | kLocateColumnGiven);                                            At(291);
  PrintComma(); PrintComma(); PrintItem("Influence Line Diagram"); PrintEnd();   At(292);
  LocateStatement(24, 1, 0, 0, 0, kLocateRowGiven | kLocateColumnGiven);                                            At(293);
  Gosub(ReturnDiagramWait, WaitForKey);                                          At(294);
  ReturnStatement();                                                             At(295);
}

// clang-format on

}  // namespace trevana
