// The program's own command-line options (see options.h).
#include "options.h"

#include <cstring>

namespace trevana {

ProgramOptions ParseProgramOptions(int argc, const char* const* argv) {
  ProgramOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0) {
      options.help = true;
      break;
    }
    if (std::strcmp(arg, "--version") == 0) {
      options.version = true;
      break;
    }
    if (std::strcmp(arg, "--transcript") == 0 || std::strncmp(arg, "--transcript=", 13) == 0) {
      const char* path = nullptr;
      // Only the --transcript=FILE form has '=' at index 12; for the bare form that byte is the
      // terminator, so FILE is taken from the next argument. An empty FILE, or none at all, is an
      // error.
      if (arg[12] == '=') {
        path = arg + 13;
      } else if (i + 1 < argc) {
        path = argv[++i];
      }
      if (path == nullptr || *path == '\0') {
        options.error = "--transcript needs a FILE";
        break;
      }
      options.transcript = true;
      options.transcriptPath = path;
      continue;
    }
    // A lone -- is consumed; any other argument, an unknown option included, stops the options and
    // is left for COMMAND$.
    if (std::strcmp(arg, "--") == 0) ++i;
    break;
  }
  options.firstArgument = i;
  return options;
}

}  // namespace trevana
