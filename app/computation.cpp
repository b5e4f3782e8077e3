// The application's arithmetic that needs more than one line: the centroid cut and the
// travel loop's end test.
#include "computation.h"

#include <cmath>

namespace trevana {

float CutToThousandths(float centroid) {
  // The single is widened to double, scaled, floored and divided in double precision.
  const double scaled = std::floor(static_cast<double>(centroid) * 1000.0);
  return runtime::RoundToSingle(scaled / 1000.0);
}

bool TravelEnds(float oldPos, float newPos, float increment, float finishPos) {
  if (newPos > finishPos) return true;
  // Not a positive number (zero, negative or not a number): the position never passes the
  // finish going forward.
  if (!(increment > 0)) return true;
  // The step no longer changes the position (huge positions in single precision), or the
  // position is not a number.
  return newPos == oldPos || std::isnan(newPos);
}

}  // namespace trevana
