// The transcript's rule of "a line shown": rows written when the cursor leaves them, once, as
// finally shown; scrolled, cleared and rebuilt pages; pictures of graphics pages; only the
// displayed page.
#include "transcript/transcript.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "screen/graphics.h"
#include "tests/support/png_file.h"
#include "tests/unit/screen/modes_fixture.h"

namespace {

// Each test gets a fresh temporary folder with a transcript running in it. TearDown stops the
// transcript before it deletes the folder, so the row still open at the end is written while the
// file exists.
class TranscriptTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a string
    // literal; the assertion ends SetUp if no folder could be made.
    char pattern[] = "/tmp/transcript_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/t.txt";
    std::string error;
    // StartTranscript reports failure through its result and fills error with the reason, which
    // becomes the assertion message.
    ASSERT_TRUE(runtime::StartTranscript(path_, &error)) << error;
  }
  void TearDown() override {
    runtime::StopTranscript();
    std::system(("rm -rf '" + folder_ + "'").c_str());
    ScreenTest::TearDown();
  }
  // The transcript so far (it is flushed at every line end).
  std::string Written() const {
    // The file is read in binary mode through rdbuf, so the comparisons see the exact bytes, UTF-8
    // sequences and newlines included.
    std::ifstream file(path_, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string folder_;
  std::string path_;
};

TEST_F(TranscriptTest, EachRowOnceWhenTheCursorLeavesIt) {
  Print("first");
  Print("", true);  // PRINT with no items: an empty line
  Print("second", false);
  // "second" had no line end, so the cursor is still on row 3 and only rows 1 and 2 have been
  // left.
  EXPECT_EQ(Written(), "first\n\n") << "a row is written only when the cursor leaves it";
  Print(" part");
  EXPECT_EQ(Written(), "first\n\nsecond part\n");
  // LOCATE back to a written row and leave it unchanged: no repeat; changed: the new form.
  Locate(1, 1);
  Print("first");
  // Row 1 is printed again with the same text, so nothing new is written. "SECOND" overwrites the
  // first six columns of row 3 and keeps " part", so leaving the row writes it once more in its
  // changed form.
  Locate(3, 1);
  Print("SECOND");
  EXPECT_EQ(Written(), "first\n\nsecond part\nSECOND part\n");
}

TEST_F(TranscriptTest, ScrollingWritesEveryLineOnce) {
  std::string expected;
  // Forty lines are more than the screen holds, so rows scroll away, and each must still reach the
  // file exactly once and in order.
  for (int i = 1; i <= 40; ++i) {
    Print("line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\n";
  }
  Print("", true);
  Print("", true);
  expected += "\n\n";
  EXPECT_EQ(Written(), expected) << "blank lines on a full screen are lines too";
}

TEST_F(TranscriptTest, ClearingWritesRowsTheCursorNeverLeft) {
  Print("shown");
  Locate(10, 5);
  Print("caption", false);
  Locate(5, 1);
  Print("above", false);
  // Row 1 was already written. Rows 5 and 10 were never left, so CLS writes them now. "caption"
  // sits in column 5, which gives the four leading spaces.
  ClsStatement(0, 0, 0);
  EXPECT_EQ(Written(), "shown\nabove\n    caption\n")
      << "rows finished by CLS in row order; blank rows are no lines";
  Print("after");
  EXPECT_EQ(Written(), "shown\nabove\n    caption\nafter\n");
}

TEST_F(TranscriptTest, TheEndWritesTheLastUnfinishedRow) {
  Print("table");
  Print("Press any key to continue", false);
  runtime::StopTranscript();
  EXPECT_EQ(Written(), "table\nPress any key to continue\n");
}

TEST_F(TranscriptTest, CodePage437AsUtf8) {
  // Each code page 437 byte becomes its UTF-8 sequence, as the expected text shows.
  Print(std::string("\xC9\xCD\xBB 3\xF8 \xE3r\xFD"));
  EXPECT_EQ(Written(), "╔═╗ 3° πr²\n");
}

TEST_F(TranscriptTest, GraphicsPageTextAndItsPicture) {
  Screen(12);
  Print("Before the line");
  // A line across the whole 640-pixel width at y = 300 in colour 3. Its pixels are checked in the
  // picture below.
  LineStatement(0, 300, 639, 300, 3, 0, 0, 9);
  // Column 29 gives the 28 leading spaces before "Caption" in the expected text.
  Locate(10, 29);
  Print("Caption");
  EXPECT_TRUE(runtime::PageShowsGraphics(Page()));
  EXPECT_EQ(Written(), "Before the line\n                            Caption\n")
      << "text of a graphics page is read back through the font";
  // Clearing a page that shows graphics writes its picture to the first diagram file, next to the
  // transcript.
  ClsStatement(0, 0, 0);
  PngPicture picture;
  ASSERT_TRUE(ReadPng(runtime::DiagramFileName(path_, 1), &picture));
  ASSERT_EQ(picture.width, 640);
  ASSERT_EQ(picture.height, 480);
  // Row 300 holds palette colour 3 with only its low 24 bits kept, and row 299 stays black.
  EXPECT_EQ(picture.pixels[300 * 640 + 20], vgaPalette[3] & 0xFFFFFF);
  EXPECT_EQ(picture.pixels[299 * 640 + 20], 0u);
  // Text alone is no picture.
  Print("only text");
  EXPECT_FALSE(runtime::PageShowsGraphics(Page()));
  // After the first CLS the page holds only text, so this CLS writes no second diagram file.
  ClsStatement(0, 0, 0);
  EXPECT_NE(access(runtime::DiagramFileName(path_, 1).c_str(), F_OK), -1);
  EXPECT_EQ(access(runtime::DiagramFileName(path_, 2).c_str(), F_OK), -1);
}

TEST_F(TranscriptTest, ARebuiltScreenFinishesItsRows) {
  Print("in text mode", false);
  // Changing the mode rebuilds the screen, which finishes the unfinished text row before the new
  // page starts.
  Screen(12);
  Print("in graphics mode");
  EXPECT_EQ(Written(), "in text mode\nin graphics mode\n");
}

TEST_F(TranscriptTest, OnlyTheDisplayedPage) {
  // Text printed on a page that is not displayed never reaches the transcript, even after that
  // page is left.
  ScreenStatement(0, 0, 1, 0, 0, 1 | 4 | 8);  // write on page 1, show page 0
  Print("hidden");
  ScreenStatement(0, 0, 0, 0, 0, 1 | 4 | 8);
  Print("shown");
  EXPECT_EQ(Written(), "shown\n");
}

TEST(TranscriptFile, UnwritableFileIsRefused) {
  std::string error;
  // A path in a missing folder is refused, and the message names the path. An empty path is
  // refused too. Diagram names append "-diagram-N.png" to the transcript path.
  EXPECT_FALSE(runtime::StartTranscript("/nonexistent-folder/t.txt", &error));
  EXPECT_NE(error.find("/nonexistent-folder/t.txt"), std::string::npos);
  EXPECT_FALSE(runtime::StartTranscript("", &error));
  EXPECT_EQ(runtime::DiagramFileName("/tmp/a.txt", 3), "/tmp/a.txt-diagram-3.png");
}

}  // namespace
