// The driver's script parser over any text: it never crashes; a script it refuses comes with a
// message naming the line, and one it takes has a line number on every command.
#include <string>

#include "driver/driver.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  DriverScript script;
  std::string error;
  if (!ParseDriverScript(text, &script, &error)) {
    FUZZ_CHECK(error.rfind("line ", 0) == 0);
    return 0;
  }
  int32_t lines = 1;
  for (char c : text) lines += c == '\n';
  for (const DriverCommand& command : script.commands) {
    FUZZ_CHECK(command.line >= 1 && command.line <= lines);
    FUZZ_CHECK(command.number >= 0);
  }
  // The same text parses the same way again.
  DriverScript again;
  std::string error2;
  FUZZ_CHECK(ParseDriverScript(text, &again, &error2));
  FUZZ_CHECK(again.commands.size() == script.commands.size());
  return 0;
}
