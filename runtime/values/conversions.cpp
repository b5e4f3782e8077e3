// Conversions of floating-point values to integers: round to nearest with ties to even (the
// rounding mode the runtime leaves in place), the most negative value when out of range.
#include <climits>
#include <cmath>

#include "values/values_internal.h"

namespace runtime {

int32_t RoundSingleToLong(float v) {
  return RoundDoubleToLong(static_cast<double>(v));
}

int32_t RoundDoubleToLong(double v) {
  const double r = std::nearbyint(v);
  // The negated test also catches not-a-number values.
  if (!(r >= -2147483648.0 && r < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(r);
}

int64_t RoundToInteger64(long double v) {
  const long double r = std::nearbyint(v);
  if (!(r >= -0x1p63L && r < 0x1p63L)) return INT64_MIN;
  return static_cast<int64_t>(r);
}

int32_t SubscriptValue(long double v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInteger64(v))));
}

double FixDouble(double v) {
  return std::trunc(v);
}

long double FixExtended(long double v) {
  return std::trunc(v);
}

}  // namespace runtime
