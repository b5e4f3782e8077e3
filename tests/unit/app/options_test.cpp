// The program's own options: read only before the first other argument; everything else
// reaches COMMAND$ unchanged.
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lifecycle/lifecycle.h"

using namespace runtime;

namespace {

// One row of the table: the arguments after the program name, what the parse should report, and
// the COMMAND$ text that the arguments left to the program must produce.
struct Case {
  std::vector<const char*> args;  // after the program name
  bool help, version;
  const char* transcript;  // nullptr: none
  bool error;
  const char* commandLine;  // COMMAND$ of the arguments left to the program
};

TEST(ProgramOptions, ReadBeforeTheProgramsArguments) {
  const Case cases[] = {
      {{}, false, false, nullptr, false, ""},
      {{"a", "b"}, false, false, nullptr, false, "a b"},
      {{"--help"}, true, false, nullptr, false, ""},
      {{"--version", "x"}, false, true, nullptr, false, "x"},
      {{"--transcript", "t.txt", "a"}, false, false, "t.txt", false, "a"},
      {{"--transcript=t.txt"}, false, false, "t.txt", false, ""},
      {{"--transcript", "t.txt", "--help"}, true, false, "t.txt", false, ""},
      // After the first other argument, options are the program's own arguments.
      {{"a", "--help", "--transcript", "t"},
       false,
       false,
       nullptr,
       false,
       "a --help --transcript t"},
      {{"--", "--version"}, false, false, nullptr, false, "--version"},
      {{"--unknown", "b"}, false, false, nullptr, false, "--unknown b"},
      {{"--transcript"}, false, false, nullptr, true, ""},
      {{"--transcript", ""}, false, false, nullptr, true, ""},
      {{"--transcript="}, false, false, nullptr, true, ""},
  };
  for (const Case& c : cases) {
    // Slot 0 always holds the program name, so each row lists only what follows it and the parser
    // sees the same shape of argv that main would pass.
    std::vector<const char*> argv = {"trevana"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const trevana::ProgramOptions o = trevana::ParseProgramOptions(int(argv.size()), argv.data());
    std::string label;
    for (const char* a : c.args) label += std::string(a) + " ";
    EXPECT_EQ(o.help, c.help) << label;
    EXPECT_EQ(o.version, c.version) << label;
    // The transcript flag must be set exactly when the row names a path, and the path is only
    // compared when one is expected.
    EXPECT_EQ(o.transcript, c.transcript != nullptr) << label;
    if (c.transcript != nullptr) {
      EXPECT_EQ(o.transcriptPath, c.transcript) << label;
    }
    // A failure shows as a nonempty message rather than a flag, as for "--transcript=" or
    // "--transcript" with nothing after it.
    EXPECT_EQ(!o.error.empty(), c.error) << label;
    // Rows that end in help, version or an error are not checked for the command line.
    if (c.error || c.help || c.version) continue;
    // Rebuilds argv from firstArgument onward behind the program name. For {"--transcript",
    // "t.txt", "a"}, firstArgument is 3 and the joined text is "a". For {"--", "--version"} it is
    // 2, so the "--" itself never reaches COMMAND$.
    std::vector<char*> rest = {const_cast<char*>(argv[0])};
    for (size_t i = size_t(o.firstArgument); i < argv.size(); ++i) {
      rest.push_back(const_cast<char*>(argv[i]));
    }
    EXPECT_EQ(JoinArguments(int(rest.size()), rest.data()), c.commandLine) << label;
  }
}

}  // namespace
