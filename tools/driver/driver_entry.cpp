// The driver's entry: reads the driver options and the script, then runs the runtime with the
// headless window layer.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "lifecycle/lifecycle.h"
#include "transcript/transcript.h"

#ifndef TREVANA_VERSION
// Printed by --version when the build does not define the version string.
#define TREVANA_VERSION "unknown"
#endif

using namespace runtime;

namespace {

// Usage prints this to standard error on a bad command line, and --help prints it to standard
// output before the option list.
constexpr const char* kUsage =
    "usage: trevana-drive [--transcript FILE] [--timeout SECONDS] [--latency] [--stream] SCRIPT\n"
    "       trevana-drive --help | --version\n"
    "       (SCRIPT - reads the script from standard input; --stream runs each line as it\n"
    "       arrives instead of reading the whole script first)\n";

// Every command-line or script-reading error before the runtime starts ends with exit status 2,
// and callers return this value directly.
int Usage() {
  std::fprintf(stderr, "%s", kUsage);
  return 2;
}

}  // namespace

// Parses the options, then loads or opens the script, records the current folder and starts the
// transcript if asked. It returns 2 on any failure before handing control to RuntimeMain.
int DriverMain(int argc, char** argv, void (*mainRoutine)()) {
  std::string scriptPath;
  std::string transcriptPath;
  bool transcript = false;
  bool stream = false;
  // Arguments are taken in order, and --help and --version return at once. With "--help --bogus"
  // the help is printed and 0 returned, and the later argument is never checked.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("%s", kUsage);
      std::printf(
          "Runs the program under a script of keys and checks; see trevana-drive(1).\n"
          "  --transcript FILE  record the screen's lines in FILE, as trevana does\n"
          "  --timeout SECONDS  bound of every wait (default 10)\n"
          "  --latency          report each typed key's delay until its echo is shown\n"
          "  --stream           run each script line as it arrives (a script fed by a pipe)\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("trevana-drive %s\n", TREVANA_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--transcript") == 0) {
      // A missing or empty file name is rejected rather than taking the next option as the name.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') return Usage();
      transcriptPath = argv[++i];
      transcript = true;
    } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      char* stop = nullptr;
      double seconds = std::strtod(argv[++i], &stop);
      // The whole argument must be a number. `!(seconds > 0)` also rejects NaN, so "0.5" gives 500
      // ms while "0", "-1", "abc" and values above 86400 all fail.
      if (*stop != '\0' || !(seconds > 0) || seconds > 86400) return Usage();
      driverOptions.timeoutMs = static_cast<int64_t>(seconds * 1000);
    } else if (std::strcmp(argv[i], "--stream") == 0) {
      stream = true;
    } else if (std::strcmp(argv[i], "--latency") == 0) {
      driverOptions.reportLatency = true;
    } else if (scriptPath.empty() && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      // Only the first non-option argument is the script, and "-" counts as one. A second name, an
      // unknown option or a --timeout with no value falls to Usage.
      scriptPath = argv[i];
    } else {
      return Usage();
    }
  }
  // A script is required even though the program itself needs no arguments.
  if (scriptPath.empty()) return Usage();

  std::stringstream text;
  // In stream mode nothing is read here. The open stream is left for the script thread, which
  // parses each line as it arrives.
  if (stream) {
    driverOptions.streamName = scriptPath;
    // For "-" the process's own standard input is used rather than a fresh handle.
    driverOptions.streamInput = scriptPath == "-" ? stdin : std::fopen(scriptPath.c_str(), "rb");
    if (driverOptions.streamInput == nullptr) {
      std::fprintf(stderr, "trevana-drive: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
  } else if (scriptPath == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "trevana-drive: cannot read %s\n", scriptPath.c_str());
      return 2;
    }
    text << file.rdbuf();
  }
  std::string error;
  // A whole script is checked before the program starts, so a syntax error costs no run. In stream
  // mode each bad line is reported later by the script thread.
  if (!stream && !ParseDriverScript(text.str(), &driverScript, &error)) {
    std::fprintf(stderr, "trevana-drive: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 2;
  }
  // The runtime makes the program's folder current; script paths stay relative to ours.
  char folder[4096];
  // If getcwd fails, startFolder stays empty and relative snapshot paths are used as given.
  if (getcwd(folder, sizeof folder) != nullptr) driverOptions.startFolder = folder;

  if (transcript) {
    std::string transcriptError;
    if (!runtime::StartTranscript(transcriptPath, &transcriptError)) {
      std::fprintf(stderr, "trevana-drive: %s\n", transcriptError.c_str());
      return 2;
    }
  }

  // The program sees only argv[0], so driver options and the script path never reach it. The
  // headless window and message-box functions take the place of a real window.
  char* runtimeArgv[] = {argv[0], nullptr};
  return runtime::RuntimeMain(1, runtimeArgv, mainRoutine, {HeadlessWindowRun, HeadlessMessageBox});
}
