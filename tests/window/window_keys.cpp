// Window-test routine: shows every key INKEY$ returns in the window title ("got KEYS"); q ends.
#include <string>

#include "display/display_internal.h"
#include "display/input_internal.h"
#include "ground/ground_internal.h"
#include "lifecycle/lifecycle_internal.h"
#include "platform/platform.h"
#include "values/values_internal.h"

using namespace runtime;

void ProgramMainRoutine() {
  const uint32_t mark = TemporaryMark();
  std::string keys;
  for (;;) {
    BasicString* key = ReadInkey();
    if (key->length > 0) {
      keys += static_cast<char>(key->text[key->length - 1]);
      SetWindowTitle(NewLiteralString(("got " + keys).c_str()));
      if (keys.back() == 'q') EndStatement();
    }
    STMT(10, mark);
    Sleep(10);
  }
}
