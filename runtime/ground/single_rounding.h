// Rounding to SINGLE that every optimiser keeps.
//
// Many statements round an intermediate result to single precision and then go on computing
// with the rounded value (WINDOW's scale factors, the graphics cursor, the application's stored
// variables). A plain conversion is not always enough: g++ 12 at -O2 vectorises two such
// conversions into one instruction and has been seen feeding the unrounded quotients into the
// formulas that follow, which moves pixels and cursors by one unit in the last place. The
// empty asm statement below tells the compiler that the rounded value may have been changed in
// its register, so it can neither skip the rounding nor reuse the wider value it came from.
#pragma once

namespace runtime {

[[gnu::always_inline]] inline float RoundToSingle(double v) {
  float f = static_cast<float>(v);
#if defined(__x86_64__)
  asm("" : "+x"(f));  // the value stays in its SSE register
#elif defined(__aarch64__)
  asm("" : "+w"(f));
#else
  asm("" : "+m"(f));
#endif
  return f;
}

[[gnu::always_inline]] inline float RoundToSingle(long double v) {
  float f = static_cast<float>(v);
  asm("" : "+m"(f));  // an x87 result is stored to memory as a single anyway
  return f;
}

}  // namespace runtime
