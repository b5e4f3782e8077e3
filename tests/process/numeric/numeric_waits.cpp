// Process-test routine for RANDOMIZE's prompt and the waits: asks which case to run, runs it
// and prints what it measured as name=value lines, then "done" and END.
#include <time.h>

#include <cstdio>

#include "display/input.h"
#include "display/randomize.h"
#include "lifecycle/lifecycle.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "values/numeric_functions.h"
#include "values/values.h"

using namespace runtime;

namespace {

void Say(const char* text) {
  int32_t n = 0;
  while (text[n] != '\0') ++n;
  PrintBytes(reinterpret_cast<const uint8_t*>(text), n, true);
}

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

}  // namespace

void ProgramMainRoutine() {
  const uint32_t mark = TemporaryMark();
  char line[80];
  PrintBytes(reinterpret_cast<const uint8_t*>("Case? "), 6, false);
  int16_t choice = 0;
  InputStatement({InputTarget::Integer(&choice)}, 1);
  STMT(10, mark);
  switch (choice) {
    case 1: {  // RANDOMIZE without a value asks for the seed
      RandomizeStatement(0, RandomizeNoValue);
      STMT(20, mark);
      PrintBytes(reinterpret_cast<const uint8_t*>("rnd="), 4, false);
      PrintString(StrSingle(RndFunction(1, 0)), true);
      STMT(21, mark);
      break;
    }
    case 2: {  // a delay of 0.5 s: wall time and the program thread's processor time
      const int64_t wall = MillisecondClock();
      const double cpu = ThreadCpuMs();
      DelaySeconds(0.5);
      STMT_CHECK(30);
      const double wallMs = static_cast<double>(MillisecondClock() - wall);
      const double cpuPercent = (ThreadCpuMs() - cpu) / wallMs * 100;
      std::snprintf(line, sizeof line, "delay_ms=%.0f", wallMs);
      Say(line);
      std::snprintf(line, sizeof line, "delay_cpu_percent=%.3f", cpuPercent);
      Say(line);
      STMT_CHECK(31);
      break;
    }
    case 3: {  // LimitRate(60): passes of an empty loop in 2 s
      const int64_t start = MillisecondClock();
      int32_t passes = 0;
      while (MillisecondClock() - start < 2000) {
        LimitRate(60);
        STMT_CHECK(40);
        ++passes;
      }
      std::snprintf(line, sizeof line, "passes=%d", static_cast<int>(passes));
      Say(line);
      STMT_CHECK(41);
      break;
    }
    case 4: {  // a long delay, for a close request or the Pause key to meet
      Say("delaying");
      STMT_CHECK(50);
      DelaySeconds(60);
      STMT_CHECK(51);
      Say("delay over");
      STMT_CHECK(52);
      break;
    }
    case 5: {  // a 1 s delay that Pause holds
      Say("delaying");
      STMT_CHECK(60);
      const int64_t start = MillisecondClock();
      DelaySeconds(1);
      STMT_CHECK(61);
      std::snprintf(line, sizeof line, "held_ms=%lld",
                    static_cast<long long>(MillisecondClock() - start));
      Say(line);
      STMT_CHECK(62);
      break;
    }
    case 6: {  // RANDOMIZE with a value and with USING
      RandomizeStatement(5.5, RandomizeUsingValue);
      STMT_CHECK(70);
      const uint32_t usingSeed = randomState.seed;
      const float first = RndFunction(1, 0);
      RndFunction(-3, 1);  // other low bits in the current seed
      RandomizeStatement(5.5, RandomizeUsingValue);
      STMT_CHECK(71);
      Say(RndFunction(1, 0) == first ? "using repeats" : "using differs");
      const uint32_t before = randomState.seed;
      RandomizeStatement(5.5, RandomizeValue);
      STMT_CHECK(72);
      // The value sets the upper 16 bits as USING does; the low 8 stay from the current seed.
      const bool reseeded = randomState.seed == ((usingSeed & 0xFFFF00u) | (before & 0xFFu));
      Say(reseeded ? "value reseeds" : "value does not reseed");
      STMT_CHECK(73);
      break;
    }
    default:
      break;
  }
  Say("done");
  STMT_CHECK(90);
  EndStatement();
}
