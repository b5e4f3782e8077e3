// RUN: the registry of the program's variables and ClearProgramData.
#include <cstring>
#include <vector>

#include "host/host.h"
#include "lifecycle/lifecycle_internal.h"
#include "screen/graphics.h"
#include "screen/screen.h"
#include "values/values.h"

namespace runtime {

namespace {

struct NumberBlock {
  void* first;   // first byte of the variable(s)
  size_t bytes;  // bytes to clear
};

// What RUN clears; program thread only.
struct ProgramData {
  std::vector<NumberBlock> numbers;   // numeric variables
  std::vector<BasicString*> strings;  // string variables' records
};
ProgramData programData;

}  // namespace

void RegisterProgramNumbers(void* first, size_t bytes) {
  for (const NumberBlock& block : programData.numbers) {
    if (block.first == first && block.bytes == bytes) return;
  }
  programData.numbers.push_back({first, bytes});
}

void RegisterProgramString(BasicString* s) {
  for (BasicString* known : programData.strings) {
    if (known == s) return;
  }
  programData.strings.push_back(s);
}

void ForgetProgramData() {
  programData.numbers.clear();
  programData.strings.clear();
}

void ClearProgramData() {
  ReleaseProgramArrays();
  for (BasicString* s : programData.strings) AssignString(s, EmptyString);
  for (const NumberBlock& block : programData.numbers) std::memset(block.first, 0, block.bytes);
  CloseAllFiles();
  FreeAllImages();
  GosubClear();
}

void RunStatement() {
  // RUN forgets the program's event traps, then the screen goes back to 80 x 25 text.
  if (!ErrorPending()) ClearKeyTrapHandlers();
  ScreenReset();
  ClearProgramData();
}

}  // namespace runtime
