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

using namespace runtime;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: trevana-drive [--timeout SECONDS] [--latency] [--stream] SCRIPT\n"
               "       (SCRIPT - reads the script from standard input; --stream runs each\n"
               "       line as it arrives instead of reading the whole script first)\n");
  return 2;
}

}  // namespace

int DriverMain(int argc, char** argv, void (*mainRoutine)()) {
  std::string scriptPath;
  bool stream = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      char* stop = nullptr;
      double seconds = std::strtod(argv[++i], &stop);
      if (*stop != '\0' || !(seconds > 0) || seconds > 86400) return Usage();
      driverOptions.timeoutMs = static_cast<int64_t>(seconds * 1000);
    } else if (std::strcmp(argv[i], "--stream") == 0) {
      stream = true;
    } else if (std::strcmp(argv[i], "--latency") == 0) {
      driverOptions.reportLatency = true;
    } else if (scriptPath.empty() && (argv[i][0] != '-' || std::strcmp(argv[i], "-") == 0)) {
      scriptPath = argv[i];
    } else {
      return Usage();
    }
  }
  if (scriptPath.empty()) return Usage();

  std::stringstream text;
  if (stream) {
    driverOptions.streamName = scriptPath;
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
  if (!stream && !ParseDriverScript(text.str(), &driverScript, &error)) {
    std::fprintf(stderr, "trevana-drive: %s: %s\n", scriptPath.c_str(), error.c_str());
    return 2;
  }
  // The runtime makes the program's folder current; script paths stay relative to ours.
  char folder[4096];
  if (getcwd(folder, sizeof folder) != nullptr) driverOptions.startFolder = folder;

  char* runtimeArgv[] = {argv[0], nullptr};
  return runtime::RuntimeMain(1, runtimeArgv, mainRoutine, {HeadlessWindowRun, HeadlessMessageBox});
}
