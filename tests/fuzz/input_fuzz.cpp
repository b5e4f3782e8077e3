// INPUT's number rules and its line editor. Each field text checked against each numeric type:
// an accepted field stores a value inside the type's range (a plain decimal field exactly its
// value). Random keys replayed through INPUT (a feeder thread types them as the window does):
// the line never grows past 255 characters, every variable holds a value of its type, and
// the cursor stays inside the page.
#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "display/display_internal.h"
#include "display/input_internal.h"
#include "fuzz_check.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "screen/screen_internal.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

bool Started() {
  StringStoreStartup();
  FontStartup();
  ScreenStartup();
  autoDisplay.store(1);
  return true;
}

// A field of only an optional "-" and digits (no leading zero): its exact value, or false.
bool PlainDecimal(const std::string& text, __int128* value) {
  size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
  if (i == text.size() || text.size() - i > 30) return false;
  if (text.size() - i > 1 && text[i] == '0') return false;
  __int128 v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = text[0] == '-' ? -v : v;
  return true;
}

void CheckNumberRules(const std::string& text) {
  static const int kBits[] = {8, 16, 32, 64};
  for (int bits : kBits) {
    for (bool isUnsigned : {false, true}) {
      const InputNumber n = CheckIntegerField(text, bits, isUnsigned);
      if (!n.accepted) continue;
      const __int128 low = isUnsigned ? 0 : -(__int128{1} << (bits - 1));
      const __int128 high =
          isUnsigned ? (__int128{1} << bits) - 1 : (__int128{1} << (bits - 1)) - 1;
      if (bits < 64) FUZZ_CHECK((n.integerBits >> bits) == 0);  // only the type's bits
      __int128 v = 0;
      if (PlainDecimal(text, &v)) {
        FUZZ_CHECK(v >= low && v <= high);
        const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
        FUZZ_CHECK(n.integerBits == (static_cast<uint64_t>(v) & mask));
      }
    }
  }
  static const int kFloatBits[] = {32, 64, 256};
  for (int bits : kFloatBits) {
    const InputNumber n = CheckFloatField(text, bits);
    if (!n.accepted) continue;
    FUZZ_CHECK(std::isfinite(n.value));
    if (bits == 32) FUZZ_CHECK(std::fabs(n.value) <= FLT_MAX);
    if (bits == 64) FUZZ_CHECK(std::fabs(n.value) <= DBL_MAX);
  }
}

// Waits until the BIOS buffer has room for one more key.
void WaitForBufferRoom() {
  for (;;) {
    const uint8_t head = std::atomic_ref<uint8_t>(conventionalMemory[0x41A]).load();
    const uint8_t tail = std::atomic_ref<uint8_t>(conventionalMemory[0x41C]).load();
    const uint8_t next = static_cast<uint8_t>(tail + 2 >= 62 ? 30 : tail + 2);
    if (next != head) return;
    Sleep(1);
  }
}

void RunEditor(FuzzedDataProvider& in) {
  int8_t byteValue = 0;
  uint16_t unsignedValue = 0;
  int32_t longValue = 0;
  float single = 0;
  double dbl = 0;
  long double extended = 0;
  BasicString* text = NewString(0, false);
  std::vector<InputTarget> targets;
  const int shape = in.ConsumeIntegralInRange<int>(0, 3);
  if (shape == 0) {
    targets.push_back(InputTarget::LineString(text));
  } else {
    const int count = in.ConsumeIntegralInRange<int>(1, 4);
    for (int i = 0; i < count; ++i) {
      switch (in.ConsumeIntegralInRange<int>(0, 6)) {
        case 0:
          targets.push_back(InputTarget::Byte(&byteValue));
          break;
        case 1:
          targets.push_back(InputTarget::UnsignedInteger(&unsignedValue));
          break;
        case 2:
          targets.push_back(InputTarget::Long(&longValue));
          break;
        case 3:
          targets.push_back(InputTarget::Single(&single));
          break;
        case 4:
          targets.push_back(InputTarget::Double(&dbl));
          break;
        case 5:
          targets.push_back(InputTarget::Extended(&extended));
          break;
        default:
          targets.push_back(InputTarget::String(text));
          break;
      }
    }
  }
  // Keys: bytes as characters, a few as arrows and function keys, Enter at the end.
  std::vector<int> keys;
  while (in.remaining_bytes() > 0 && keys.size() < 400) {
    const uint8_t b = in.ConsumeIntegral<uint8_t>();
    if (b == 13) continue;            // Enter ends the line; it comes last
    if (b == 3 || b == 19) continue;  // Ctrl+C (Break) and Ctrl+S (Pause) are not the editor's
    if (b == 0xF0 && in.remaining_bytes() > 0) {
      keys.push_back(1000 + 100 + in.ConsumeIntegralInRange<int>(0, 8));  // arrows, Home, End...
      continue;
    }
    const int repeat = b == 0xF1 ? 300 : 1;  // a burst past the line's limit
    for (int r = 0; r < repeat; ++r) keys.push_back(b == 0xF1 ? '7' : b);
  }
  keys.push_back(13);

  std::atomic<bool> done{false};
  std::thread program([&] {
    InputStatement(targets.data(), static_cast<int32_t>(targets.size()), 1);
    done.store(true);
  });
  for (int key : keys) {
    if (done.load()) break;
    WaitForBufferRoom();
    if (key >= 1000) {
      OnSpecial(key - 1000, 0);
      OnSpecialUp(key - 1000, 0);
    } else {
      OnKeyboard(static_cast<unsigned char>(key), 0);
      OnKeyboardUp(static_cast<unsigned char>(key), 0);
    }
  }
  program.join();
  FUZZ_CHECK(!ErrorPending());
  FUZZ_CHECK(text->length >= 0 && text->length <= 255);
  FUZZ_CHECK(std::isfinite(single) && std::isfinite(dbl) && std::isfinite(extended));
  const ScreenImage* page = writePage.image;
  FUZZ_CHECK(page->cursorCol >= 1 && page->cursorCol <= TextColumns(page));
  FUZZ_CHECK(page->cursorRow >= 1 && page->cursorRow <= TextRows(page));
  FUZZ_CHECK(StringStoreCheck() == nullptr);
  FreeString(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = Started();
  (void)started;
  errorState.pendingError.store(0);
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    CheckNumberRules(in.ConsumeRemainingBytesAsString());
    return 0;
  }
  KeyboardReset();
  static const int kModes[] = {0, 12, 13};
  ScreenStatement(kModes[in.ConsumeIntegralInRange<int>(0, 2)], 0, 0, 0, 0, 1);
  FUZZ_CHECK(!ErrorPending());
  const uint32_t mark = TemporaryMark();
  RunEditor(in);
  CleanupTemporaries(mark);
  return 0;
}
