// INPUT edge cases: each a typed sequence, the resulting variable and the screen line.
#include <cstring>

#include "input_fixture.h"

using namespace runtime;

namespace {

// One INPUT into a SINGLE: the keys typed, the value the variable must then hold, and the text row
// 1 must show.
struct SingleCase {
  const char* name;
  std::vector<int> keys;  // ends with Enter
  float value;
  const char* line;
};

class InputSingleTest : public InputTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(InputSingleTest, TypedSequence) {
  const SingleCase& c = GetParam();
  // 123 matches no expected value, so every case proves INPUT stored into x; the check on
  // pendingError shows that refused keys raise no error.
  float x = 123.0f;
  RunInput({InputTarget::Single(&x)}, c.keys);
  EXPECT_EQ(x, c.value);
  EXPECT_EQ(Row(1), c.line);
  EXPECT_EQ(errorState.pendingError.load(), 0u);
}

// Takes both vectors by value, extends the first and returns it, so key sequences can be built
// inline. This splices in special keys such as kLeftArrow, which a character string cannot hold.
std::vector<int> Plus(std::vector<int> a, std::vector<int> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each case shows the editor refusing any key that would make the line invalid, so the value comes
// from the kept text. "1E39": 1E39 passes the SINGLE range, so the 9 is refused and 1E3 gives
// 1000. "05": the 5 after a leading zero is refused. "5.E3": E is refused after a bare point, so
// the 3 makes 5.3. The last lambda names each test after its name field.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, InputSingleTest,
    ::testing::Values(SingleCase{"Pi", Keys("3.14159265\r"), 3.1415926f, "3.1415926"},
                      SingleCase{"OneE39", Keys("1E39\r"), 1000.0f, "1E3"},
                      SingleCase{"Max", Keys("3.4E38\r"), 3.4e38f, "3.4E38"},
                      SingleCase{"AboveMax", Keys("3.5E38\r"), 3500.0f, "3.5E3"},
                      SingleCase{"BelowMin", Keys("1.3E-45\r"), 1.3e-4f, "1.3E-4"},
                      SingleCase{"ZeroPointZero", Keys("0.0\r"), 0.0f, "0.0"},
                      SingleCase{"PointE", Keys("5.E3\r"), 5.3f, "5.3"},
                      SingleCase{"PointZeroE", Keys("5.0E3\r"), 5000.0f, "5.0E3"},
                      SingleCase{"PlusSign", Keys("+5\r"), 5.0f, "5"},
                      SingleCase{"LeadingZero", Keys("05\r"), 0.0f, "0"},
                      SingleCase{"Space", Keys("1 2\r"), 12.0f, "12"},
                      SingleCase{"CommaWithOneTarget", Keys("1,2\r"), 12.0f, "12"},
                      SingleCase{"EmptyLine", Keys("\r"), 0.0f, ""},
                      SingleCase{"TabOnNumber", Keys("\t5\r"), 5.0f, "5"},
                      SingleCase{"BackspaceOnEmpty", Keys("\b7\r"), 7.0f, "7"},
                      SingleCase{"BackspaceAfter12", Keys("12\b\r"), 1.0f, "1"},
                      SingleCase{"BackspaceThenMore", Keys("12\b\b-4.5\r"), -4.5f, "-4.5"},
                      SingleCase{"ArrowAndFunctionKeys",
                                 Plus(Plus(Keys("1"), {kLeftArrow, kF1Key}), Keys("2\r")), 12.0f,
                                 "12"},
                      SingleCase{"ControlCharactersIgnored", Keys("1\x0b\x1c\n2\r"), 12.0f, "12"},
                      SingleCase{"NegativeExponent", Keys("25E-1\r"), 2.5f, "25E-1"},
                      SingleCase{"Hex", Keys("&H1F\r"), 31.0f, "&H1F"}),
    [](const ::testing::TestParamInfo<SingleCase>& p) { return p.param.name; });

// Like SingleCase, but the keys are a C string that the test converts with Keys, Enter included.
struct IntegerCase {
  const char* name;
  const char* keys;
  int16_t value;
  const char* line;
};

class InputIntegerTest : public InputTest, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(InputIntegerTest, TypedSequence) {
  const IntegerCase& c = GetParam();
  // 99 matches no expected value, so each case proves a store.
  int16_t n = 99;
  RunInput({InputTarget::Integer(&n)}, Keys(c.keys));
  EXPECT_EQ(n, c.value);
  EXPECT_EQ(Row(1), c.line);
}

// "32768": the 8 would pass the 16-bit range and is refused, leaving 3276. "&HFFFF" is taken as a
// 16-bit pattern and gives -1. In "&H10000" the last 0 is refused, leaving &H1000 = 4096. In "1.5"
// the point is refused, giving 15. A lone "-" stores 0.
INSTANTIATE_TEST_SUITE_P(EdgeCases, InputIntegerTest,
                         ::testing::Values(IntegerCase{"Max", "32767\r", 32767, "32767"},
                                           IntegerCase{"AboveMax", "32768\r", 3276, "3276"},
                                           IntegerCase{"Min", "-32768\r", -32768, "-32768"},
                                           IntegerCase{"HexAllOnes", "&HFFFF\r", -1, "&HFFFF"},
                                           IntegerCase{"HexTooBig", "&H10000\r", 4096, "&H1000"},
                                           IntegerCase{"Octal", "&O17\r", 15, "&O17"},
                                           IntegerCase{"MinusAlone", "-\r", 0, "-"},
                                           IntegerCase{"Fraction", "1.5\r", 15, "15"},
                                           IntegerCase{"Empty", "\r", 0, ""}),
                         [](const ::testing::TestParamInfo<IntegerCase>& p) {
                           return p.param.name;
                         });

TEST_F(InputTest, EnterOnEmptyLineMovesToTheNextLine) {
  float x = 5.0f;
  // With a final argument of 1, Enter leaves the cursor at row 2, column 1; the empty line also
  // stores 0 over the old 5.
  RunInput({InputTarget::Single(&x)}, Keys("\r"), 1);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(writePage.image->cursorRow, 2);
  EXPECT_EQ(writePage.image->cursorCol, 1);
}

TEST_F(InputTest, WithoutNewlineTheCursorStaysAfterTheText) {
  float x = 0;
  // With 0 the cursor stays on row 1, just after the two typed characters, at column 3.
  RunInput({InputTarget::Single(&x)}, Keys("42\r"), 0);
  EXPECT_EQ(writePage.image->cursorRow, 1);
  EXPECT_EQ(writePage.image->cursorCol, 3);
}

TEST_F(InputTest, EmptyLineLeavesStringEmpty) {
  BasicString* s = NewStringCopy("old", 3, false);
  RunInput({InputTarget::String(s)}, Keys("\r"));
  EXPECT_EQ(Text(s), "");
}

TEST_F(InputTest, TabOnEmptyStringFieldInsertsEightSpaces) {
  BasicString* s = NewString(0, false);
  RunInput({InputTarget::String(s)}, Keys("\t\r"));
  EXPECT_EQ(Text(s), "        ");
  // Eight spaces from column 1 put the cursor at column 9.
  EXPECT_EQ(writePage.image->cursorCol, 9);
}

TEST_F(InputTest, TabPadsToTheNextMultipleOfEight) {
  BasicString* s = NewString(0, false);
  // "abc" fills three columns, so the tab adds five spaces to reach eight, and z lands ninth.
  RunInput({InputTarget::String(s)}, Keys("abc\tz\r"));
  EXPECT_EQ(Text(s), "abc     z");
  EXPECT_EQ(Row(1), "abc     z");
}

TEST_F(InputTest, PromptStaysAndTheLineFollowsIt) {
  const char prompt[] = "Load P(kN)? ";
  // The prompt's 12 bytes are printed first. In "12x.5\b\b7" the x is refused on a numeric field,
  // the two backspaces remove 5 and the point, and 7 gives 127 right after the prompt.
  PrintBytes(reinterpret_cast<const uint8_t*>(prompt), 12, false);
  float x = 0;
  RunInput({InputTarget::Single(&x)}, Keys("12x.5\b\b7\r"), 1);
  EXPECT_EQ(x, 127.0f);
  EXPECT_EQ(Row(1), "Load P(kN)? 127");
  EXPECT_EQ(writePage.image->cursorRow, 2);
}

TEST_F(InputTest, TwoTargetsTakeTheirFields) {
  int16_t n = 0;
  BasicString* s = NewString(0, false);
  // The space after the refused comma is kept as part of the string field.
  RunInput({InputTarget::Integer(&n), InputTarget::String(s)}, Keys("12,hello, x\r"));
  EXPECT_EQ(n, 12);
  EXPECT_EQ(Text(s), "hello x");  // the second comma is refused: no third target
  EXPECT_EQ(Row(1), "12,hello x");
}

TEST_F(InputTest, QuotedFieldKeepsCommas) {
  BasicString* a = NewString(0, false);
  BasicString* b = NewString(0, false);
  RunInput({InputTarget::String(a), InputTarget::String(b)}, Keys("\"x,y\"z,w\"\r"));
  EXPECT_EQ(Text(a), "x,y");  // z after the closing quote is refused
  EXPECT_EQ(Text(b), "w\"");  // a quote inside an unquoted field is ordinary
  EXPECT_EQ(Row(1), "\"x,y\",w\"");
}

TEST_F(InputTest, LineInputTakesCommasAndQuotesAsTyped) {
  BasicString* s = NewString(0, false);
  // A LineString target takes the whole line, with no splitting on commas and no special meaning
  // for quotes.
  RunInput({InputTarget::LineString(s)}, Keys("a, \"b\" c\r"));
  EXPECT_EQ(Text(s), "a, \"b\" c");
}

TEST_F(InputTest, FixedLengthStringRefusesLongerText) {
  // The fixed string writes into these four bytes in place; e and f are refused once it is full.
  uint8_t storage[4] = {'q', 'q', 'q', 'q'};
  BasicString* s = NewFixedString(storage, 4, false);
  RunInput({InputTarget::String(s)}, Keys("abcdef\r"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(storage), 4), "abcd");
  EXPECT_EQ(Row(1), "abcd");
}

TEST_F(InputTest, LineStopsAt255Characters) {
  BasicString* s = NewString(0, false);
  // 300 keys, of which the last 45 are refused once the line holds 255.
  std::vector<int> keys(300, 'w');
  keys.push_back('\r');
  RunInput({InputTarget::String(s)}, keys);
  EXPECT_EQ(s->length, 255);
}

TEST_F(InputTest, OtherNumericTypes) {
  double d = 0;
  int64_t big = 0;
  uint8_t u = 0;
  // 1.25D2 is 125, the D marking the exponent. INT64_MIN is taken exactly. For the unsigned byte,
  // the 6 of 256 would pass 255 and is refused, leaving 25.
  RunInput({InputTarget::Double(&d), InputTarget::Integer64(&big), InputTarget::UnsignedByte(&u)},
           Keys("1.25D2,-9223372036854775808,256\r"));
  EXPECT_EQ(d, 125.0);
  EXPECT_EQ(big, INT64_MIN);
  EXPECT_EQ(u, 25);
}

// An extended target gets the DOUBLE nearest the typed text, widened; a keystroke that takes
// the text past the DOUBLE range is taken back.
TEST_F(InputTest, ExtendedTargetReadsADouble) {
  long double x = 0;
  RunInput({InputTarget::Extended(&x)}, Keys("1.1\r"));
  // The expected value is the double 1.1 widened, not a long double literal, so the text was read
  // as a DOUBLE.
  EXPECT_EQ(x, static_cast<long double>(1.1));
  long double y = 0;
  RunInput({InputTarget::Extended(&y)}, Keys("1E3089\r"));
  EXPECT_EQ(y, static_cast<long double>(1e308)) << "the final 9 would pass the DOUBLE range";
}

TEST_F(InputTest, KeepBitLeavesTheValueUntilTyped) {
  int32_t n = 77;
  InputTarget t = InputTarget::Long(&n);
  // InputTypeKeep is ORed into the type word of an ordinary Long target.
  t.typeWord |= InputTypeKeep;
  float x = 3.0f;
  // The keep bit skips the clearing, but the first field's empty text is stored at once.
  RunInput({t, InputTarget::Single(&x)}, Keys("\r"));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(x, 0.0f);  // cleared at the start: no keep bit
}

TEST_F(InputTest, PendingErrorMeansNothingHappens) {
  // With error 6 already pending, InputStatement does nothing: x keeps 4 and the cursor never
  // moves.
  errorState.pendingError.store(6);
  float x = 4.0f;
  InputTarget t = InputTarget::Single(&x);
  InputStatement(&t, 1, 1);
  EXPECT_EQ(x, 4.0f);
  EXPECT_EQ(writePage.image->cursorRow, 1);
}

TEST_F(InputTest, BadTargetIsError5) {
  // A null target pointer and a float width of 48 each raise error 5; the error is cleared in
  // between so the second check cannot pass on the first error.
  InputTarget t{nullptr, InputTypeFloat | 32};
  InputStatement(&t, 1, 0);
  EXPECT_EQ(errorState.pendingError.load(), 5u);
  errorState.pendingError.store(0);
  float x = 0;
  InputTarget odd{&x, InputTypeFloat | 48};
  InputStatement(&odd, 1, 0);
  EXPECT_EQ(errorState.pendingError.load(), 5u);
}

TEST_F(InputTest, ProgramStoppingEndsTheWait) {
  float x = 0;
  InputTarget t = InputTarget::Single(&x);
  // InputStatement blocks on its own thread. "9" is typed without Enter, so only exitInProgress
  // can end the wait, and join would hang otherwise.
  std::thread program([&] { InputStatement(&t, 1, 1); });
  TypeText("9");
  Sleep(50);
  exitInProgress.store(1);
  program.join();  // returns without Enter
}

TEST_F(InputTest, ManualDisplayWaitsForOneFrame) {
  autoDisplay.store(0);
  std::atomic<bool> sawMinusOne{false};
  std::atomic<bool> stop{false};
  // Stands in for the frame thread: builds the requested final frame.
  std::thread frames([&] {
    // Each millisecond this resets -1 to 0, as the frame thread would after building a frame.
    // sawMinusOne therefore proves that INPUT stored -1 to ask for a frame.
    while (!stop.load()) {
      int32_t expected = -1;
      if (autoDisplay.compare_exchange_strong(expected, 0)) sawMinusOne.store(true);
      Sleep(1);
    }
  });
  float x = 0;
  RunInput({InputTarget::Single(&x)}, Keys("3\r"));
  stop.store(true);
  frames.join();
  EXPECT_TRUE(sawMinusOne.load());
  EXPECT_EQ(autoDisplay.load(), 0);
  EXPECT_EQ(x, 3.0f);
}

TEST_F(InputTest, ReadPageIsRestored) {
  int32_t source = GetSource();
  auto validImages = [] {
    int n = 0;
    // Counts the valid entries in the image table. An equal count before and after shows that
    // every snapshot taken during INPUT was released.
    for (int32_t i = 0; i < imageTableUsed; ++i) n += imageTable[i].valid;
    return n;
  };
  int before = validImages();
  float x = 0;
  RunInput({InputTarget::Single(&x)}, Keys("1y\r"));
  EXPECT_EQ(GetSource(), source);
  EXPECT_EQ(validImages(), before);  // both snapshots are freed
}

TEST_F(InputTest, GraphicsPageEchoMatchesPlainPrintAndCursorIsErased) {
  // Switches to screen mode 12, whose page is 640 by 480 with one byte per pixel, as the copies
  // below assume.
  ScreenStatement(12, 0, 0, 0, 0, 1);
  ASSERT_EQ(errorState.pendingError.load(), 0u);
  float x = 0;
  // x is refused, the backspace removes 2, and 7 follows, giving 17.
  RunInput({InputTarget::Single(&x)}, Keys("1x2\b7\r"));
  EXPECT_EQ(x, 17.0f);
  ScreenImage* page = writePage.image;
  std::vector<uint8_t> typed(page->pixels, page->pixels + 640 * 480);
  // The same text printed directly on a cleared page.
  ClsStatement(0, 0, 0);
  const uint8_t text[] = {'1', '7'};
  PrintBytes(text, 2, false);
  std::vector<uint8_t> reference(writePage.image->pixels, writePage.image->pixels + 640 * 480);
  // Every pixel of the typed page must match plain printed "17". A leftover cursor or stale glyph
  // shows up as a difference; an index i maps to x = i % 640, y = i / 640, so index 1283 is pixel
  // 3,2.
  int differing = 0, firstX = -1, firstY = -1;
  for (size_t i = 0; i < typed.size(); ++i) {
    if (typed[i] == reference[i]) continue;
    if (differing++ == 0) {
      firstX = static_cast<int>(i % 640);
      firstY = static_cast<int>(i / 640);
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
}

}  // namespace
