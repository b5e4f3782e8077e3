// Serial device names and OPEN's arguments. The device paths point into a folder that does
// not exist, so no real port can open. A malformed device name gives error 64 and opens
// nothing; a well-formed one fails to open its (missing) device and leaves the file number
// closed; a name that is no device is only parsed (the fuzzer creates no files).
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "ground/ground_internal.h"
#include "host/file_layer.h"
#include "host/host.h"
#include "platform/platform_serial.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

bool Started() {
  StringStoreStartup();
  for (int32_t port = 1; port <= 255; ++port) {
    SetSerialDevicePath(port, "/nonexistent-trevana-fuzz/ttyS" + std::to_string(port - 1));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Started();
  (void)started;
  errorState.pendingError.store(0);
  FuzzedDataProvider in(data, size);
  const int32_t mode = in.ConsumeIntegralInRange<int32_t>(-1, 6);
  const int32_t access = in.ConsumeIntegralInRange<int32_t>(-1, 4);
  const int32_t lock = in.ConsumeIntegralInRange<int32_t>(-1, 5);
  const int32_t n = in.ConsumeIntegralInRange<int32_t>(-1, 70000);
  const int64_t recordLength = in.ConsumeIntegralInRange<int64_t>(-2, 70000);
  const uint32_t lengthPassed = in.ConsumeBool() ? kOpenLengthGiven : 0;
  const bool legacy = in.ConsumeBool();
  const std::string legacyMode = in.ConsumeBytesAsString(1);
  const std::string nameBytes = in.ConsumeRemainingBytesAsString();
  FuzzString name(reinterpret_cast<const uint8_t*>(nameBytes.data()), nameBytes.size());

  SerialSettings settings;
  const SerialNameKind kind = ParseSerialName(nameBytes, &settings);
  FUZZ_CHECK(kind == kNotSerialDevice || kind == kSerialDevice || kind == kSerialMalformed);
  if (kind == kSerialDevice) {
    FUZZ_CHECK(settings.port >= 1 && settings.port <= 255);
    FUZZ_CHECK(settings.dataBits >= 5 && settings.dataBits <= 8);
    FUZZ_CHECK(settings.parity >= 0 && settings.parity <= 5);
    FUZZ_CHECK(settings.stopHalves >= 2 && settings.stopHalves <= 4);
    FUZZ_CHECK(settings.csMs >= 0 && settings.dsMs >= 0 && settings.cdMs >= 0 &&
               settings.opMs >= 0);
  }
  // The same name parses the same way again.
  SerialSettings again;
  FUZZ_CHECK(ParseSerialName(nameBytes, &again) == kind);
  if (kind == kNotSerialDevice) return 0;

  const uint32_t mark = TemporaryMark();
  if (legacy) {
    FuzzString modeText(reinterpret_cast<const uint8_t*>(legacyMode.data()), legacyMode.size());
    OpenLegacyStatement(modeText.get(), n, name.get(), recordLength, lengthPassed);
  } else {
    OpenStatement(name.get(), mode, access, lock, n, recordLength, lengthPassed);
  }
  const uint32_t error = errorState.pendingError.exchange(0);
  FUZZ_CHECK(error != 0);  // no device can open
  if (kind == kSerialMalformed) {
    // Argument errors are found before the name is read; past them a bad name is error 64.
    FUZZ_CHECK(error == kBadFileName || error == kIllegalFunctionCall ||
               error == kBadFileNameOrNumber || error == kBadRecordLength ||
               error == kFileAlreadyOpen || error == kBadFileMode);
    const bool lengthGiven = lengthPassed != 0 && recordLength != -1;
    const bool argumentsValid = !legacy && mode >= 0 && mode <= 5 && access >= 0 && access <= 3 &&
                                lock >= 0 && lock <= 4 && !(lengthGiven && recordLength <= 0) &&
                                n >= 1 && n <= 65535;
    if (argumentsValid) FUZZ_CHECK(error == kBadFileName);
  }
  if (n >= 1 && n <= 65535) FUZZ_CHECK(!FileNumberOpen(n));
  CleanupTemporaries(mark);
  return 0;
}
