// COMMAND$ and the CHAIN hand-over marker.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "ground_test_support.h"
#include "values/values_internal.h"

using namespace runtime;

namespace {

// JoinArguments drops argv[0] and joins the rest with one space each, keeping inner spaces. An
// empty argument still takes its slot, so "", "x y" and "a" give a leading space.
TEST(CommandLineTest, JoinsArgumentsWithSingleSpaces) {
  char prog[] = "trevana", a[] = "a", b[] = "b", empty[] = "", spaced[] = "x y";
  char* none[] = {prog};
  char* two[] = {prog, a, b};
  char* odd[] = {prog, empty, spaced, a};
  EXPECT_EQ(JoinArguments(1, none), "");
  EXPECT_EQ(JoinArguments(3, two), "a b");
  EXPECT_EQ(JoinArguments(4, odd), " x y a");
}

// The marker is 32 characters: a 20-character tag followed by the hand-over file name.
const std::string kMarker = "(unique-tag:=/@*$+-)chain042.tmp";

// A marker counts only as the whole tail of the text, with exactly this tag and file name. When
// found, remaining loses the marker and the one character before it, and fileName holds the file
// part. Any mismatch gives present false and leaves the text whole.
TEST(CommandLineTest, ChainMarkerCases) {
  struct Case {
    std::string text;
    bool present;
    const char* fileName;
    const char* remaining;
  };
  const Case cases[] = {
      {"", false, "", ""},
      {"a b", false, "", "a b"},
      {kMarker, true, "chain042.tmp", ""},
      {"/x " + kMarker, true, "chain042.tmp", "/x"},
      {"a" + kMarker, true, "chain042.tmp", ""},  // no space: the character before goes
      {kMarker.substr(1), false, "", ""},         // shorter than 32
      {"(unique-tag:=/@*$+-)chain042.txt", false, "", ""},
      {"(unique-tag:=/@*$+_)chain042.tmp", false, "", ""},
  };
  for (const Case& c : cases) {
    ChainHandOver h = CheckChainMarker(c.text);
    EXPECT_EQ(h.present, c.present) << c.text;
    EXPECT_EQ(h.fileName, c.fileName) << c.text;
    if (c.present) {
      EXPECT_EQ(h.remaining, c.remaining) << c.text;
    } else {
      EXPECT_EQ(h.remaining, c.text) << c.text;  // left unchanged
    }
  }
}

// The hand-over file holds a directory path and a newline. ChainHandOverCheck on commandLine
// changes to that directory, deletes the file and strips the marker, so COMMAND$ returns "-x". The
// test works inside a fresh temporary directory and restores the previous working directory
// afterwards.
TEST(CommandLineTest, HandOverFileSetsTheDirectoryAndIsDeleted) {
  StringStoreStartup();
  char original[PATH_MAX];
  ASSERT_NE(getcwd(original, sizeof original), nullptr);
  char work[] = "/tmp/spine-chain-XXXXXX";
  ASSERT_NE(mkdtemp(work), nullptr);
  std::string target = std::string(work) + "/target";
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  ASSERT_EQ(chdir(work), 0);
  FILE* f = std::fopen("chain042.tmp", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs((target + "\n").c_str(), f);
  std::fclose(f);

  std::string text = "-x " + kMarker;
  commandLine = NewStringCopy(text.data(), static_cast<int32_t>(text.size()), false);
  ChainHandOverCheck();

  char now[PATH_MAX];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now), target);
  EXPECT_NE(access((std::string(work) + "/chain042.tmp").c_str(), F_OK), 0);
  BasicString* command = CommandFunction();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(command->text), command->length), "-x");

  ASSERT_EQ(chdir(original), 0);
  rmdir(target.c_str());
  rmdir(work);
}

}  // namespace
