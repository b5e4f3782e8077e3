// PRINT USING with a random format and random items: the pure engine and the runtime's item
// operations agree, the position handed to the next item lies inside the format, the text an
// item appends is bounded by the format and the item, and errors are only 5 and 13.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "ground/ground_internal.h"
#include "values/print_using.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

bool Started() {
  StringStoreStartup();
  return true;
}

// Widest text one numeric item can need beyond its format: the 4,933 integer places of the
// largest extended value with a comma after every three, sign, "%", "$" and point.
constexpr size_t kNumberBound = 6600;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Started();
  (void)started;
  errorState.pendingError.store(0);
  FuzzedDataProvider in(data, size);
  const int items = in.ConsumeIntegralInRange<int>(1, 4);
  struct Item {
    int kind;
    uint64_t bits;
    std::string text;
  } list[4];
  for (int i = 0; i < items; ++i) {
    list[i].kind = in.ConsumeIntegralInRange<int>(0, 5);
    list[i].bits = in.ConsumeIntegral<uint64_t>();
    if (list[i].kind == 5) list[i].text = in.ConsumeRandomLengthString(64);
  }
  int32_t position = in.ConsumeIntegralInRange<int32_t>(-2, 300);
  const std::string formatBytes = in.ConsumeRemainingBytesAsString();
  FuzzString format(reinterpret_cast<const uint8_t*>(formatBytes.data()), formatBytes.size());
  const int32_t formatLength = format.get()->length;

  const uint32_t mark = TemporaryMark();
  BasicString* destination = NewString(0, false);
  std::string pure;
  for (int i = 0; i < items; ++i) {
    const Item& item = list[i];
    PreparedNumber number;
    UsingItem usingItem{nullptr, nullptr, 0};
    bool finite = true;
    float single;
    double dbl;
    long double extended = 0;
    std::memcpy(&single, &item.bits, 4);
    std::memcpy(&dbl, &item.bits, 8);
    std::memcpy(&extended, &item.bits, 8);  // low 64 bits of the significand
    extended = static_cast<long double>(dbl) * (1 + (item.bits >> 60));
    switch (item.kind) {
      case 0:
        PrepareInteger(static_cast<int64_t>(item.bits), &number);
        break;
      case 1:
        PrepareUnsigned(item.bits, &number);
        break;
      case 2:
        finite = PrepareSingle(single, &number);
        break;
      case 3:
        finite = PrepareDouble(dbl, &number);
        break;
      case 4:
        finite = PrepareExtended(extended, &number);
        break;
      default:
        usingItem.text = reinterpret_cast<const uint8_t*>(item.text.data());
        usingItem.length = static_cast<int32_t>(item.text.size());
        break;
    }
    if (item.kind != 5) {
      FUZZ_CHECK(!finite || (number.count >= 0 && number.count <= usingDigitLimit + 1));
      if (!finite) continue;  // the runtime raises 5 for these; nothing to format
      usingItem.number = &number;
    }

    const size_t before = pure.size();
    const UsingResult r =
        UsingFormatItem(format.get()->text, formatLength, position, usingItem, &pure);
    FUZZ_CHECK(r.error == 0 || r.error == 5 || r.error == 13);
    FUZZ_CHECK(r.position >= 0 && r.position <= formatLength);
    if (r.position > 0) FUZZ_CHECK(r.position < formatLength);
    if (r.error != 0) FUZZ_CHECK(r.position == 0);
    // Literal text from the position to the end and, the format reused, from its start to
    // the field: at most twice the format, then the item.
    const size_t bound = 2 * static_cast<size_t>(formatLength) +
                         static_cast<size_t>(usingItem.length) +
                         (item.kind == 5 ? 0 : kNumberBound);
    if (pure.size() - before > bound) {
      std::fprintf(stderr, "item %d (kind %d) appended %zu bytes for a format of %d\n", i,
                   item.kind, pure.size() - before, formatLength);
    }
    FUZZ_CHECK(pure.size() - before <= bound);

    // The runtime's operation on BasicStrings: same position, same error, same text (none
    // when it fails).
    int32_t next = 0;
    switch (item.kind) {
      case 0:
        next =
            PrintUsingInteger(format.get(), static_cast<int64_t>(item.bits), position, destination);
        break;
      case 1:
        next = PrintUsingUnsigned(format.get(), item.bits, position, destination);
        break;
      case 2:
        next = PrintUsingSingle(format.get(), single, position, destination);
        break;
      case 3:
        next = PrintUsingDouble(format.get(), dbl, position, destination);
        break;
      case 4:
        next = PrintUsingExtended(format.get(), extended, position, destination);
        break;
      default:
        next = PrintUsingString(
            format.get(), position, destination,
            NewStringCopy(item.text.data(), static_cast<int32_t>(item.text.size()), true));
        break;
    }
    const uint32_t error = errorState.pendingError.exchange(0);
    // The statement that fails appends nothing (the engine's partial text is dropped).
    if (r.error != 0) pure.resize(before);
    FUZZ_CHECK(error == static_cast<uint32_t>(r.error));
    FUZZ_CHECK(next == r.position);
    if (static_cast<size_t>(destination->length) != pure.size()) {
      std::fprintf(stderr, "item %d (kind %d, error %u): runtime \"%.*s\", engine \"%s\"\n", i,
                   item.kind, error, static_cast<int>(destination->length),
                   reinterpret_cast<const char*>(destination->text), pure.c_str());
    }
    FUZZ_CHECK(static_cast<size_t>(destination->length) == pure.size());
    FUZZ_CHECK(pure.empty() || std::memcmp(destination->text, pure.data(), pure.size()) == 0);
    FUZZ_CHECK(StringStoreCheck() == nullptr);
    position = r.position;
    if (r.error != 0) break;
  }
  FreeString(destination);
  CleanupTemporaries(mark);
  FUZZ_CHECK(formatBytes.empty() ||
             std::memcmp(format.bytes.data(), formatBytes.data(), formatBytes.size()) == 0);
  return 0;
}
