// Process entry of the analysis program in its window: the program's own options, then the
// runtime with every other argument as the program's command line (COMMAND$).
#include <cstdio>
#include <string>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "options.h"
#include "transcript/transcript.h"
#include "trevana.h"
#include "window/window.h"

#ifndef TREVANA_VERSION
// The fallback text that --version prints when the build supplies no version.
#define TREVANA_VERSION "unknown"
#endif

namespace {

void PrintHelp() {
  std::printf(
      "usage: trevana [--transcript FILE] [--] [ARGUMENT...]\n"
      "       trevana --help | --version\n"
      "\n"
      "Influence-line analysis: type an influence line and a vehicle, choose how the vehicle\n"
      "is placed, and read the table of effects, the maximum and the diagram.\n"
      "\n"
      "  --transcript FILE  write every line shown on the text screen to FILE (UTF-8) and each\n"
      "                     diagram to FILE-diagram-N.png\n"
      "  --help             print this help and exit\n"
      "  --version          print the version and exit\n"
      "  --                 end of the options; the arguments after it are the program's own\n"
      "\n"
      "Options are read only before the first other argument; every other argument is\n"
      "handed to the program as its command line. See trevana(1).\n");
}

int Usage(const char* message) {
  std::fprintf(stderr, "trevana: %s\nTry 'trevana --help'.\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const trevana::ProgramOptions options = trevana::ParseProgramOptions(argc, argv);
  // Option errors exit with status 2 before anything else runs; --help and --version print and
  // exit 0 without starting the transcript or the runtime.
  if (!options.error.empty()) return Usage(options.error.c_str());
  if (options.help) {
    PrintHelp();
    return 0;
  }
  if (options.version) {
    std::printf("trevana %s\n", TREVANA_VERSION);
    return 0;
  }
  // The transcript is opened before the runtime starts, so it sees the first screen; if it cannot
  // be opened the process prints the error and exits with status 1.
  if (options.transcript) {
    std::string error;
    if (!runtime::StartTranscript(options.transcriptPath, &error)) {
      std::fprintf(stderr, "trevana: %s\n", error.c_str());
      return 1;
    }
  }
  // The runtime gets argv[0] and then only the arguments from firstArgument on, ended by a null
  // pointer as in C; the count passed excludes that null. Example: trevana --transcript t.txt -- a
  // b gives trevana, a, b and a count of 3.
  std::vector<char*> runtimeArgv;
  runtimeArgv.push_back(argv[0]);
  for (int i = options.firstArgument; i < argc; ++i) runtimeArgv.push_back(argv[i]);
  runtimeArgv.push_back(nullptr);
  return runtime::RuntimeMain(static_cast<int>(runtimeArgv.size()) - 1, runtimeArgv.data(),
                              trevana::MainRoutine,
                              {runtime::GlutWindowRun, runtime::GlutMessageBox});
}
