// String functions: selections and their ownership for every kind of argument, INSTR, the
// in-place statements, CHR$/SPACE$/STRING$/VARPTR$, DATE$/TIME$, the pending-error rule, and a
// long run over every kind of argument that must leave the string store as it found it.
#include "values/string_functions.h"

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "values_fixture.h"

using namespace runtime;

namespace {

// The six ways an argument string can be made; Make builds each one, and the tests run every
// function over all of them.
enum class Kind { TemporaryHeap, Variable, Literal, Fixed, TemporaryFixed, TemporaryConventional };
// The long run picks kAllKinds[i % 6], so the order here sets which kind each iteration uses, and
// every kind comes once in each six iterations.
constexpr Kind kAllKinds[] = {Kind::TemporaryHeap,  Kind::Variable,
                              Kind::Literal,        Kind::Fixed,
                              Kind::TemporaryFixed, Kind::TemporaryConventional};

// Gives the label for SCOPED_TRACE messages; the final empty return is reached only for a value
// outside the enum.
const char* KindName(Kind k) {
  switch (k) {
    case Kind::TemporaryHeap:
      return "temporary heap";
    case Kind::Variable:
      return "variable";
    case Kind::Literal:
      return "literal";
    case Kind::Fixed:
      return "fixed";
    case Kind::TemporaryFixed:
      return "temporary fixed";
    case Kind::TemporaryConventional:
      return "temporary conventional";
  }
  return "";
}

// Storage for literal and fixed-length texts: stable for the whole test.
uint8_t fixedStorage[8][256];
// Make takes buffers from fixedStorage modulo 8, so a buffer is written again eight Make calls
// later, and a literal or fixed string must be finished with by then; texts must fit in 256 bytes
// because memcpy copies text.size() bytes.
int nextFixedStorage = 0;

// Heap kinds copy through NewStringCopy, with the temporary flag set only for TemporaryHeap.
// Literal and fixed kinds are built over a fixedStorage buffer. The conventional kind is allocated
// at length n and then filled.
BasicString* Make(Kind kind, const std::string& text) {
  const auto n = static_cast<int32_t>(text.size());
  switch (kind) {
    case Kind::TemporaryHeap:
      return NewStringCopy(text.data(), n, true);
    case Kind::Variable:
      return NewStringCopy(text.data(), n, false);
    case Kind::Literal: {
      uint8_t* storage = fixedStorage[nextFixedStorage++ % 8];
      std::memcpy(storage, text.data(), text.size());
      // The literal is given the fixedStorage bytes, not text.data(), so its bytes stay in place
      // after the caller's std::string is gone.
      return NewLiteralString(reinterpret_cast<const char*>(storage), n);
    }
    case Kind::Fixed:
    case Kind::TemporaryFixed: {
      uint8_t* storage = fixedStorage[nextFixedStorage++ % 8];
      std::memcpy(storage, text.data(), text.size());
      // Fixed and TemporaryFixed differ only in this last argument, which is true just for
      // TemporaryFixed.
      return NewFixedString(storage, n, kind == Kind::TemporaryFixed);
    }
    case Kind::TemporaryConventional: {
      // Made at full length first, so its text must be writable before the copy.
      BasicString* s = NewConventionalString(static_cast<uint32_t>(n), true);
      std::memcpy(s->text, text.data(), text.size());
      return s;
    }
  }
  // Reached only for a value outside the enum.
  return nullptr;
}

class StringFunctions : public ValuesTest {
 protected:
  // Scans the first freeDescriptorCount entries of the free-descriptor stack; true means the
  // descriptor s was released to the pool, which tells whether a function consumed its argument.
  static bool OnFreeStack(const BasicString* s) {
    for (uint32_t i = 0; i < stringStore.freeDescriptorCount; ++i) {
      if (stringStore.freeDescriptors[i] == s) return true;
    }
    return false;
  }
};

using Selection = BasicString* (*)(BasicString*);

// One selection case: the trace label, the input text, the call to make, and the expected text.
struct SelectionCase {
  const char* name;
  const char* input;
  Selection run;
  const char* expected;
};

// MidFunction's last argument 0 means the length was not given, e.g. "MID$ 3" keeps everything
// from byte 3 ("CDE"); "MID$ 0,3" covers places 0 to 2, of which only 1 and 2 exist, so "AB".
// LTRIM$ and RTRIM$ drop only spaces, not tabs; UCASE$ and LCASE$ change only the ASCII letters,
// leaving bytes such as 0xE4 and the neighbours "{", "`", "@" and "[".
const SelectionCase kSelections[] = {
    {"LEFT$ 2", "ABCDE", [](BasicString* s) { return LeftFunction(s, 2); }, "AB"},
    {"LEFT$ 0", "ABCDE", [](BasicString* s) { return LeftFunction(s, 0); }, ""},
    {"LEFT$ -1", "ABCDE", [](BasicString* s) { return LeftFunction(s, -1); }, ""},
    {"LEFT$ 5", "ABCDE", [](BasicString* s) { return LeftFunction(s, 5); }, "ABCDE"},
    {"LEFT$ 9", "ABC", [](BasicString* s) { return LeftFunction(s, 5); }, "ABC"},
    {"RIGHT$ 2", "ABCDE", [](BasicString* s) { return RightFunction(s, 2); }, "DE"},
    {"RIGHT$ -3", "ABCDE", [](BasicString* s) { return RightFunction(s, -3); }, ""},
    {"RIGHT$ 7", "ABCDE", [](BasicString* s) { return RightFunction(s, 7); }, "ABCDE"},
    {"MID$ 2,3", "ABCDE", [](BasicString* s) { return MidFunction(s, 2, 3, 1); }, "BCD"},
    {"MID$ 0,3", "ABCDE", [](BasicString* s) { return MidFunction(s, 0, 3, 1); }, "AB"},
    {"MID$ -5,3", "ABCDE", [](BasicString* s) { return MidFunction(s, -5, 3, 1); }, ""},
    {"MID$ 2,max", "ABCDE", [](BasicString* s) { return MidFunction(s, 2, 2147483647, 1); },
     "BCDE"},
    {"MID$ min,max", "ABCDE",
     [](BasicString* s) { return MidFunction(s, -2147483647 - 1, 2147483647, 1); }, ""},
    {"MID$ 1,5", "ABCDE", [](BasicString* s) { return MidFunction(s, 1, 5, 1); }, "ABCDE"},
    {"MID$ 6,1", "ABCDE", [](BasicString* s) { return MidFunction(s, 6, 1, 1); }, ""},
    {"MID$ 3,0", "ABCDE", [](BasicString* s) { return MidFunction(s, 3, 0, 1); }, ""},
    {"MID$ 3", "ABCDE", [](BasicString* s) { return MidFunction(s, 3, 0, 0); }, "CDE"},
    {"MID$ 10", "ABCDE", [](BasicString* s) { return MidFunction(s, 10, 0, 0); }, ""},
    {"MID$ -4", "ABCDE", [](BasicString* s) { return MidFunction(s, -4, 0, 0); }, "ABCDE"},
    {"LTRIM$", "  A B ", LtrimFunction, "A B "},
    {"LTRIM$ tab", "\tA", LtrimFunction, "\tA"},
    {"LTRIM$ all", "   ", LtrimFunction, ""},
    {"RTRIM$", " A B  ", RtrimFunction, " A B"},
    {"RTRIM$ tab", "A\t", RtrimFunction, "A\t"},
    {"UCASE$", "abC1z{`", UcaseFunction, "ABC1Z{`"},
    {"UCASE$ bytes", "\xe4x\xc4", UcaseFunction, "\xe4X\xc4"},
    {"UCASE$ none", "AB1", UcaseFunction, "AB1"},
    {"LCASE$", "ABc1Z@[", LcaseFunction, "abc1z@["},
    {"LCASE$ none", "ab1", LcaseFunction, "ab1"},
    {"LCASE$ empty", "", LcaseFunction, ""},
};

// Every selection, for every kind of argument: the text, and who owns what afterwards.
TEST_F(StringFunctions, SelectionsFollowTheOwnershipRules) {
  // StringStoreStartup resets the store for each case and kind, so leftovers of one run cannot
  // affect the next.
  for (const SelectionCase& c : kSelections) {
    for (Kind kind : kAllKinds) {
      SCOPED_TRACE(std::string(c.name) + " of " + KindName(kind));
      StringStoreStartup();
      const uint32_t mark = TemporaryMark();
      BasicString* arg = Make(kind, c.input);
      BasicString* result = c.run(arg);
      EXPECT_EQ(Text(result), c.expected);
      // When the expected text equals the input, every kind, a literal included, must come back as
      // the very same descriptor.
      const bool same = std::string(c.input) == c.expected;
      if (same) {
        EXPECT_EQ(result, arg) << "a result equal to the argument is the argument itself";
      } else if (kind == Kind::TemporaryHeap) {
        EXPECT_EQ(result, arg) << "a temporary heap string is changed in place";
      } else {
        // Any other kind gives a new temporary result; the argument's temporary flag decides
        // whether it should now be on the free stack.
        EXPECT_NE(result, arg);
        EXPECT_TRUE(result->temporary);
        EXPECT_EQ(OnFreeStack(arg), arg->temporary == 0 ? false : true)
            << "a temporary argument is released; others are kept";
        // Only variable and fixed arguments are still owned by the caller, so only their text is
        // checked.
        if (kind == Kind::Variable || kind == Kind::Fixed) {
          EXPECT_EQ(Text(arg), c.input) << "the argument is unchanged";
        }
      }
      // The store is checked both before and after CleanupTemporaries releases what the case made
      // past the mark.
      EXPECT_EQ(StringStoreCheck(), nullptr);
      CleanupTemporaries(mark);
      EXPECT_EQ(StringStoreCheck(), nullptr);
    }
  }
}

// RIGHT$ shortens a 16-byte temporary in place, and a new heap string is then made after it; once
// both are freed heapNextFree is back to 0, which holds only if the in-place change left the
// heap's accounting right.
TEST_F(StringFunctions, InPlaceSelectionLeavesTheHeapConsistentForLaterStrings) {
  BasicString* a = Make(Kind::TemporaryHeap, "0123456789ABCDEF");
  BasicString* right = RightFunction(a, 4);
  BasicString* b = NewStringCopy("xyz", 3, true);
  EXPECT_EQ(Text(right), "CDEF");
  EXPECT_EQ(Text(b), "xyz");
  FreeString(b);
  FreeString(right);
  EXPECT_EQ(stringStore.heapNextFree, 0u);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

// Nothing to upper-case, so the literal itself comes back, still marked read-only.
TEST_F(StringFunctions, CaseOfALiteralWithNothingToChangeIsTheLiteral) {
  BasicString* literal = NewLiteralString("ABC 123");
  EXPECT_EQ(UcaseFunction(literal), literal);
  EXPECT_EQ(literal->readOnly, 1);
}

struct InstrCase {
  std::string s;
  std::string f;
  // passed 0 means the start was not given.
  int32_t start;  // 0 with passed = 0: not given
  int32_t passed;
  int32_t expected;
};

// Worked cases: an empty search string gives 1 with no start, but 0 when start 0 is given; from 3
// it gives 3, from 4 (past the end) 0. A start of -7 searches from 1. "AAAB" finds "AAB" at 2
// after a false start at 1. The search is case sensitive, and NUL bytes match like any other.
TEST_F(StringFunctions, InstrCases) {
  const InstrCase cases[] = {
      {"ABCABC", "C", 0, 0, 3},
      {"ABCABC", "C", 4, 1, 6},
      {"ABC", "", 0, 0, 1},
      {"ABC", "", 0, 1, 0},
      {"", "", 0, 0, 0},
      {"", "A", 1, 1, 0},
      {"ABC", "", 3, 1, 3},
      {"ABC", "", 4, 1, 0},
      {"ABC", "A", -7, 1, 1},
      {"ABCABC", "CA", 1, 1, 3},
      {"ABCABC", "BC", 6, 1, 0},
      {"ABCABC", "ABCABCA", 1, 1, 0},
      {"AAAB", "AAB", 1, 1, 2},
      {"ABCABC", "ABC", 2, 1, 4},
      {std::string("A\0B", 3), std::string(1, '\0'), 1, 1, 2},
      {"xyz", "Z", 1, 1, 0},
      {"ABC", "C", 2147483647, 1, 0},
  };
  for (const InstrCase& c : cases) {
    SCOPED_TRACE(c.s + " / " + c.f + " from " + std::to_string(c.start));
    // Built with explicit lengths so the NUL inside "A\0B" is kept as part of the text.
    BasicString* s = NewLiteralString(c.s.data(), static_cast<int32_t>(c.s.size()));
    BasicString* f = NewLiteralString(c.f.data(), static_cast<int32_t>(c.f.size()));
    EXPECT_EQ(InstrFunction(c.start, s, f, c.passed), c.expected);
    EXPECT_FALSE(OnFreeStack(s) || OnFreeStack(f)) << "INSTR only reads";
  }
}

// ASC counts positions from 1 and reads the byte unsigned: position 3 of "AB\xC8" is 200. An empty
// string, or position 0, -1 or past the end when given, returns 0 with kIllegalFunctionCall.
TEST_F(StringFunctions, AscAndLen) {
  BasicString* s = NewLiteralString("AB\xC8");
  EXPECT_EQ(AscFunction(s, 0, 0), 65);
  EXPECT_EQ(AscFunction(s, 3, 1), 200);
  EXPECT_EQ(LenFunction(s), 3);
  EXPECT_EQ(PendingError(), 0u);
  const struct {
    const char* text;
    int32_t p;
    int32_t passed;
  } errors[] = {{"", 0, 0}, {"AB", 0, 1}, {"AB", 3, 1}, {"AB", -1, 1}};
  for (const auto& e : errors) {
    ClearError();
    EXPECT_EQ(AscFunction(NewLiteralString(e.text), e.p, e.passed), 0);
    EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
  }
}

// STRING$ uses only the low byte of its code: 321 = 256 + 65 gives "A", and -1 gives 0xFF. VARPTR$
// gives the low byte of its first argument, then the low 16 bits of the second, low byte first:
// 0x102 and 0x12345 give 02, 45, 23.
TEST_F(StringFunctions, StringsMadeFromNumbers) {
  EXPECT_EQ(Text(ChrFunction(65)), "A");
  EXPECT_EQ(Text(ChrFunction(0)), std::string(1, '\0'));
  EXPECT_EQ(Text(ChrFunction(255)), "\xff");
  EXPECT_EQ(Text(SpaceFunction(3)), "   ");
  EXPECT_EQ(Text(SpaceFunction(-2)), "");
  EXPECT_EQ(Text(StringFunction(3, 321)), "AAA");
  EXPECT_EQ(Text(StringFunction(-1, 65)), "");
  EXPECT_EQ(Text(StringFunction(2, -1)), "\xff\xff");
  EXPECT_EQ(Text(VarptrFunction(0x102, 0x12345)), std::string("\x02\x45\x23", 3));
  EXPECT_EQ(PendingError(), 0u);
  // CHR$ takes codes 0 to 255; outside that it raises the error and still returns an empty
  // temporary string.
  for (int32_t bad : {256, -1}) {
    ClearError();
    BasicString* s = ChrFunction(bad);
    EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
    EXPECT_EQ(s->length, 0);
    EXPECT_TRUE(s->temporary);
  }
}

// tm_mon counts from 0 and tm_year from 1900, so month 1 prints as "02" and the year as 2024.
// DATE$ is month-day-year with hyphens and TIME$ is zero-padded hours, minutes and seconds; a null
// time raises kIllegalFunctionCall and gives an empty text.
TEST_F(StringFunctions, DateAndTimeTexts) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 9;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 3;
  EXPECT_EQ(Text(DateText(&t)), "02-09-2024");
  EXPECT_EQ(Text(TimeText(&t)), "07:05:03");
  EXPECT_EQ(Text(DateText(nullptr)), "");
  EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
  ClearError();
  EXPECT_EQ(Text(TimeText(nullptr)), "");
  EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
  ClearError();
  // The clock itself: the shapes of the texts.
  const std::string date = Text(DateFunction());
  const std::string time = Text(TimeFunction());
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[2], '-');
  EXPECT_EQ(date[5], '-');
  ASSERT_EQ(time.size(), 8u);
  EXPECT_EQ(time[2], ':');
  EXPECT_EQ(time[5], ':');
  EXPECT_EQ(PendingError(), 0u);
}

struct MidStatementCase {
  const char* destination;
  int32_t p;
  int32_t n;
  // passed 0 means the count n was not given.
  int32_t passed;
  const char* replacement;
  const char* expected;
};

// Traces: "XYZ" from 3 with no count has two places left, so "XY". Place 0 lies before the string,
// so the first replacement byte is dropped and "YZ" lands at 1; from -1 two bytes are dropped and
// "Z" lands at 1; from -2 all three are. A given count of 0 or less, or an empty replacement,
// changes nothing.
TEST_F(StringFunctions, MidStatementNeverChangesTheLength) {
  const MidStatementCase cases[] = {
      {"ABCD", 3, 0, 0, "XYZ", "ABXY"},
      {"ABCD", 1, 0, 0, "XY", "XYCD"},
      {"ABCD", 2, 1, 1, "XYZ", "AXCD"},
      {"ABCD", 0, 0, 0, "XYZ", "YZCD"},
      {"ABCD", -1, 5, 1, "XYZ", "ZBCD"},
      {"ABCD", -2, 0, 0, "XYZ", "ABCD"},
      {"ABCD", 5, 0, 0, "XYZ", "ABCD"},
      {"ABCD", 2, 0, 1, "XYZ", "ABCD"},
      {"ABCD", 2, -3, 1, "XYZ", "ABCD"},
      {"ABCD", 2, 9, 1, "", "ABCD"},
      {"ABCD", 4, 2147483647, 1, "XYZ", "ABCX"},
      {"ABCD", -2147483647 - 1, 2147483647, 1, "XYZ", "ABCD"},
  };
  for (const MidStatementCase& c : cases) {
    SCOPED_TRACE(std::string(c.destination) + " at " + std::to_string(c.p));
    BasicString* d = NewStringCopy(c.destination, 4, false);
    MidStatement(d, c.p, c.n, c.passed, NewLiteralString(c.replacement));
    EXPECT_EQ(Text(d), c.expected);
    FreeString(d);
  }
}

// Destination and replacement are one buffer, so the copy must behave like memmove: copying
// forward from 3 must read "CD" before overwriting it.
TEST_F(StringFunctions, MidStatementWithItselfIsOverlapSafe) {
  BasicString* d = NewStringCopy("ABCDEF", 6, false);
  MidStatement(d, 3, 0, 0, d);  // r = d placed from 3: "AB" + "ABCD"
  EXPECT_EQ(Text(d), "ABABCD");
  MidStatement(d, 1, 3, 1, d);  // same position: nothing moves
  EXPECT_EQ(Text(d), "ABABCD");
  MidStatement(d, -1, 0, 0, d);  // skips "AB", copies "ABCD" to 1
  EXPECT_EQ(Text(d), "ABCDCD");
}

// EmptyString keeps length 0 and the literal's static bytes are checked directly, so neither
// constant is written to.
TEST_F(StringFunctions, MidStatementLeavesConstantsAlone) {
  MidStatement(EmptyString, 1, 0, 0, NewLiteralString("X"));
  EXPECT_EQ(EmptyString->length, 0);
  static const char text[] = "ABC";
  BasicString* literal = NewLiteralString(text);
  MidStatement(literal, 1, 0, 0, NewLiteralString("X"));
  EXPECT_STREQ(text, "ABC");
}

// Set by the hook that LsetAndRset installs: the last string reported as a changed field.
BasicString* lastFieldChange = nullptr;

// LSET pads on the right and truncates on the right. RSET pads on the left and, when too long,
// keeps the first bytes: "VWXYZ12" gives "VWXYZ".
TEST_F(StringFunctions, LsetAndRset) {
  uint8_t storage[5];
  BasicString* d = NewFixedString(storage, 5, false);
  LsetStatement(d, NewLiteralString("AB"));
  EXPECT_EQ(Text(d), "AB   ");
  LsetStatement(d, NewLiteralString("ABCDEFG"));
  EXPECT_EQ(Text(d), "ABCDE");
  RsetStatement(d, NewLiteralString("AB"));
  EXPECT_EQ(Text(d), "   AB");
  RsetStatement(d, NewLiteralString("VWXYZ12"));
  EXPECT_EQ(Text(d), "VWXYZ");
  RsetStatement(d, NewLiteralString(""));
  EXPECT_EQ(Text(d), "     ");
  // A shorter part of itself moves before the fill.
  LsetStatement(d, NewLiteralString("ABCDE"));
  // A temporary fixed string over the first two bytes of d's own storage: RSET must move "AB" to
  // the end before writing the spaces, or the fill would overwrite its source.
  BasicString* part = NewFixedString(storage, 2, true);
  RsetStatement(d, part);
  EXPECT_EQ(Text(d), "   AB");
  EXPECT_EQ(d->length, 5);

  // A string bound to a file buffer tells the file layer.
  fieldChangedHook = [](BasicString* s) { lastFieldChange = s; };
  int binding = 0;
  d->fieldBinding = &binding;
  LsetStatement(d, NewLiteralString("Q"));
  EXPECT_EQ(lastFieldChange, d);
  lastFieldChange = nullptr;
  RsetStatement(d, NewLiteralString("Q"));
  EXPECT_EQ(lastFieldChange, d);
  d->fieldBinding = nullptr;
  fieldChangedHook = nullptr;
}

// With an error pending every function gives its neutral result and changes nothing.
TEST_F(StringFunctions, PendingErrorMakesEveryOperationReturnAtOnce) {
  // v is a variable and t a temporary; with the error raised no result may be t, and t's text must
  // survive, showing it was not consumed.
  BasicString* v = NewStringCopy("abc def", 7, false);
  BasicString* t = NewStringCopy("abc", 3, true);
  RaiseError(kSubscriptOutOfRange);
  for (BasicString* r :
       {LeftFunction(t, 1), RightFunction(t, 1), MidFunction(t, 2, 1, 1), LtrimFunction(t),
        RtrimFunction(t), UcaseFunction(t), LcaseFunction(t), ChrFunction(65), SpaceFunction(2),
        StringFunction(2, 65), VarptrFunction(1, 2), DateFunction(), TimeFunction()}) {
    EXPECT_EQ(r->length, 0);
    EXPECT_NE(r, t);
  }
  EXPECT_EQ(Text(t), "abc");
  // The reading functions give 0 and the statements leave v alone; the first error stays pending,
  // not replaced by a new one.
  EXPECT_EQ(AscFunction(v, 1, 1), 0);
  EXPECT_EQ(InstrFunction(1, v, t, 1), 0);
  MidStatement(v, 1, 0, 0, t);
  LsetStatement(v, t);
  RsetStatement(v, t);
  EXPECT_EQ(Text(v), "abc def");
  EXPECT_EQ(PendingError(), uint32_t{kSubscriptOutOfRange});
}

// Each function 100,000 times over every kind of argument (and the statements over variables
// and fixed strings): afterwards the store holds the same live strings and heap bytes.
TEST_F(StringFunctions, LongRunLeavesTheStoreAsItFoundIt) {
  // Counts the non-null heapList entries: the live heap strings.
  auto liveHeap = [] {
    uint32_t n = 0;
    for (uint32_t i = 0; i < stringStore.heapCount; ++i) n += stringStore.heapList[i] != nullptr;
    return n;
  };
  // The same count over the conventional list.
  auto liveConventional = [] {
    uint32_t n = 0;
    for (uint32_t i = 0; i < stringStore.conventionalCount; ++i) {
      n += stringStore.conventionalList[i] != nullptr;
    }
    return n;
  };
  const uint32_t heapBefore = liveHeap();
  const uint32_t conventionalBefore = liveConventional();
  // Records handed out of the pool and not on the free stack: the live descriptors.
  auto liveDescriptors = [] {
    // Every block before the last is full: e.g. 3 blocks of size B with 10 used in the last and 4
    // free gives 2B + 10 - 4 live descriptors.
    return uint64_t(stringStore.descriptorBlockCount - 1) * descriptorBlockSize +
           stringStore.descriptorBlockUsed - stringStore.freeDescriptorCount;
  };
  const uint64_t descriptorsBefore = liveDescriptors();
  const uint64_t nextFreeBefore = stringStore.heapNextFree;
  BasicString* variables[2] = {NewStringCopy(" Mixed Case ", 12, false),
                               NewStringCopy("", 0, false)};
  uint8_t fixedText[12];
  std::memcpy(fixedText, " Mixed Case ", 12);
  BasicString* fixed = NewFixedString(fixedText, 12, false);
  BasicString* target = NewString(0, false);

  // One statement that uses the result, as the translated code would: assigned, or only read.
  using Function = BasicString* (*)(BasicString*, int32_t);
  // Arguments come from i so counts and places sweep negative, zero and past the end: i % 15 - 1
  // runs from -1 to 13 against texts of up to 12 bytes.
  const Function functions[] = {
      [](BasicString* s, int32_t i) { return LeftFunction(s, i % 15 - 1); },
      [](BasicString* s, int32_t i) { return RightFunction(s, i % 15 - 1); },
      [](BasicString* s, int32_t i) { return MidFunction(s, i % 7 - 2, i % 5, 1); },
      [](BasicString* s, int32_t i) { return MidFunction(s, i % 15 - 1, 0, 0); },
      [](BasicString* s, int32_t) { return LtrimFunction(s); },
      [](BasicString* s, int32_t) { return RtrimFunction(s); },
      [](BasicString* s, int32_t) { return UcaseFunction(s); },
      [](BasicString* s, int32_t) { return LcaseFunction(s); },
  };
  const uint32_t mark = TemporaryMark();
  const char* texts[] = {" Mixed Case ", "lower", "UPPER  ", "", "  x"};
  for (int32_t i = 0; i < 100000; ++i) {
    // The kind changes every iteration and the text every six, so each text is used once with each
    // kind.
    const Kind kind = kAllKinds[i % 6];
    const std::string text = texts[i / 6 % 5];
    BasicString* arg = kind == Kind::Variable ? variables[i % 2]
                       : kind == Kind::Fixed  ? fixed
                                              : Make(kind, text);
    for (int f = 0; f < 8; ++f) {
      BasicString* a = arg;
      // A temporary argument is consumed by the first function: later ones get a fresh one.
      if (f > 0 && arg->temporary) a = Make(kind, text);
      BasicString* r = functions[f](a, i + f);
      // Even i + f assigns the result to target, odd i + f sets it into fixed with LSET; both ways
      // use it up.
      if ((i + f) % 2 == 0) {
        AssignString(target, r);
      } else {
        LsetStatement(fixed, r);
      }
    }
    // The functions that only read, and those that build from numbers.
    BasicString* probe =
        Make(kind == Kind::Variable || kind == Kind::Fixed ? Kind::Literal : kind, text);
    AscFunction(target, 1, 1);
    InstrFunction(i % 4, target, probe, 1);
    // The concatenation's result is dropped; its temporary is left for CleanupTemporaries.
    ConcatStrings(ChrFunction(65 + i % 26), StringFunction(i % 9, 66));
    AssignString(target, ConcatStrings(SpaceFunction(i % 4), VarptrFunction(i, i)));
    MidStatement(variables[0], i % 14 - 1, 4, 1, probe);
    RsetStatement(fixed, probe);
    // Left pending, the error would make every call in the next iteration return at once.
    if (ErrorPending()) ClearError();  // ASC of an empty target
    // Releases every temporary this iteration left behind, so the mark is unchanged at the end.
    CleanupTemporaries(mark);
  }
  EXPECT_EQ(TemporaryMark(), mark);
  EXPECT_EQ(StringStoreCheck(), nullptr);
  EXPECT_EQ(liveHeap(), heapBefore + 3) << "only the three variables are left";
  FreeString(target);
  FreeString(fixed);
  FreeString(variables[1]);
  FreeString(variables[0]);
  EXPECT_EQ(liveHeap(), heapBefore);
  EXPECT_EQ(liveConventional(), conventionalBefore);
  EXPECT_EQ(liveDescriptors(), descriptorsBefore);
  // heapNextFree back at its start value shows freed heap bytes were reclaimed up to the top.
  EXPECT_EQ(stringStore.heapNextFree, nextFreeBefore);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

}  // namespace
