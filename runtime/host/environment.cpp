// The process environment: the entry count that ENVIRON$ by number relies on.
#include <unistd.h>

#include "host/host.h"

namespace runtime {

int32_t environmentCount = 0;

void EnvironmentStartup() {
  int32_t count = 0;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) ++count;
  environmentCount = count;
}

}  // namespace runtime
