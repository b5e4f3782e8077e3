// Process entry of the analysis program in its window: the program's own options, then the
// runtime with every other argument as the program's command line (COMMAND$).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lifecycle/lifecycle.h"
#include "transcript/transcript.h"
#include "trevana.h"
#include "window/window.h"

#ifndef TREVANA_VERSION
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
  std::string transcriptPath;
  bool transcript = false;
  int first = 1;
  for (; first < argc; ++first) {
    const char* arg = argv[first];
    if (std::strcmp(arg, "--help") == 0) {
      PrintHelp();
      return 0;
    }
    if (std::strcmp(arg, "--version") == 0) {
      std::printf("trevana %s\n", TREVANA_VERSION);
      return 0;
    }
    if (std::strcmp(arg, "--transcript") == 0) {
      if (first + 1 >= argc || argv[first + 1][0] == '\0')
        return Usage("--transcript needs a FILE");
      transcriptPath = argv[++first];
      transcript = true;
      continue;
    }
    if (std::strncmp(arg, "--transcript=", 13) == 0) {
      if (arg[13] == '\0') return Usage("--transcript needs a FILE");
      transcriptPath = arg + 13;
      transcript = true;
      continue;
    }
    if (std::strcmp(arg, "--") == 0) ++first;
    break;
  }
  if (transcript) {
    std::string error;
    if (!runtime::StartTranscript(transcriptPath, &error)) {
      std::fprintf(stderr, "trevana: %s\n", error.c_str());
      return 1;
    }
  }
  std::vector<char*> runtimeArgv;
  runtimeArgv.push_back(argv[0]);
  for (int i = first; i < argc; ++i) runtimeArgv.push_back(argv[i]);
  runtimeArgv.push_back(nullptr);
  return runtime::RuntimeMain(static_cast<int>(runtimeArgv.size()) - 1, runtimeArgv.data(),
                              trevana::MainRoutine,
                              {runtime::GlutWindowRun, runtime::GlutMessageBox});
}
