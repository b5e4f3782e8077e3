// VAL over any text: it reads only the text, gives the same value every time, raises only
// error 6 (and then gives 0), and the text STR$ makes of a value reads back as that value.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "ground/ground_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

std::string Text(const BasicString* s) {
  return std::string(reinterpret_cast<const char*>(s->text), static_cast<size_t>(s->length));
}

// VAL of a STR$ result, with the string store's temporaries released.
long double ValOf(BasicString* text) {
  const long double v = ValExtended(text);
  FUZZ_CHECK(!ErrorPending());
  return v;
}

// True when a STR$ text's digits are a 1 and zeros only.
bool PowerOfTen(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == 'E' || c == 'D') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  const size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos || digits[first] != '1') return false;
  return digits.find_first_not_of('0', first + 1) == std::string::npos;
}

int Done(uint32_t mark) {
  CleanupTemporaries(mark);
  return 0;
}

bool Started() {
  StringStoreStartup();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Started();
  (void)started;
  errorState.pendingError.store(0);
  const uint32_t mark = TemporaryMark();

  FuzzString text(data, size);
  const long double first = ValExtended(text.get());
  const uint32_t error = errorState.pendingError.exchange(0);
  FUZZ_CHECK(error == 0 || error == kOverflow);
  if (error != 0) FUZZ_CHECK(first == 0);
  FUZZ_CHECK(!std::isnan(first));
  // Only read: the text is unchanged, and a second read gives the same bits.
  FUZZ_CHECK(size == 0 || std::memcmp(text.bytes.data(), data, size) == 0);
  const long double second = ValExtended(text.get());
  FUZZ_CHECK(errorState.pendingError.exchange(0) == error);
  FUZZ_CHECK(std::memcmp(&first, &second, 10) == 0);
  FUZZ_CHECK(ValString(text.get()) == static_cast<double>(first) || error != 0);
  errorState.pendingError.store(0);

  // Round trips. Whole numbers up to 15 digits come back exactly through the DOUBLE form (16
  // significant digits, never the 15-digit fallback) and up to 7 digits through the SINGLE one.
  if (std::isfinite(first) && first == std::trunc(first)) {
    if (std::fabs(first) < 1e15L) {
      const double d = static_cast<double>(first);
      FUZZ_CHECK(ValOf(StrDouble(d)) == d);
    }
    if (std::fabs(first) < 1e7L) {
      const float f = static_cast<float>(first);
      FUZZ_CHECK(ValOf(StrSingle(f)) == f);
    }
  }
  // A SINGLE's text is a fixed point: the SINGLE nearest to what VAL reads of STR$(f) prints
  // the same text again. (Not for subnormal values, whose precision is below 7 digits.)
  const float f = static_cast<float>(first);
  if (std::isfinite(f) && (f == 0 || std::fabs(f) >= FLT_MIN)) {
    const std::string once = Text(StrSingle(f));
    const float back = static_cast<float>(ValOf(StrSingle(f)));
    const std::string twice = Text(StrSingle(back));
    // Except at a power of ten: the SINGLE nearest 1E+28 lies below it, where 7 digits are
    // finer, and prints 9.999999E+27.
    if (PowerOfTen(once)) return Done(mark);
    if (once != twice) {
      std::fprintf(stderr, "STR$ %s reads back as %.9g, STR$ %s\n", once.c_str(), back,
                   twice.c_str());
    }
    FUZZ_CHECK(once == twice);
  }
  CleanupTemporaries(mark);
  return 0;
}
