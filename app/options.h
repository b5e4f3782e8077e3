// The program's own command-line options, read before the runtime starts: --help, --version,
// --transcript FILE and "--". Options are read only up to the first other argument; that
// argument and every one after it are the program's command line (COMMAND$).
#pragma once

#include <string>

namespace trevana {

struct ProgramOptions {
  bool help = false;           // --help: print the help and exit 0
  bool version = false;        // --version: print the version and exit 0
  bool transcript = false;     // --transcript FILE given
  std::string transcriptPath;  // its FILE
  std::string error;           // not empty: the options are wrong (exit 2)
  int firstArgument = 1;       // index of the first argument that goes to COMMAND$
};

// Pure: reads the options of an argument vector.
ProgramOptions ParseProgramOptions(int argc, const char* const* argv);

}  // namespace trevana
