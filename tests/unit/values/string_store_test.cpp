// String store: assignment cases, concatenation, release, temporaries, comparisons,
// compaction of both stores, critical errors, and a randomised run against a simple model.
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "message_box_stub.h"
#include "values_fixture.h"

using namespace runtime;

namespace {

// Fixture helpers that build strings holding given bytes in either store, and read store internals
// that the public calls do not return.
class StringStore : public ValuesTest {
 protected:
  // Asks NewString for exactly the text's length and then copies the bytes in. When temporary is
  // true the string is entered in the temporary list, so a later CleanupTemporaries or consuming
  // call releases it.
  static BasicString* Heap(const std::string& text, bool temporary) {
    BasicString* s = NewString(static_cast<uint32_t>(text.size()), temporary);
    std::memcpy(s->text, text.data(), text.size());
    return s;
  }
  // Same as Heap, but the text lives in the data block, so the string also gets a descriptor
  // record there that RecordWord can read.
  static BasicString* Conventional(const std::string& text, bool temporary) {
    BasicString* s = NewConventionalString(static_cast<uint32_t>(text.size()), temporary);
    std::memcpy(s->text, text.data(), text.size());
    return s;
  }
  // Released strings leave nullptr holes in heapList below heapCount, so this counts the non-null
  // slots rather than returning heapCount.
  static int LiveHeapStrings() {
    int live = 0;
    for (uint32_t i = 0; i < stringStore.heapCount; ++i) live += stringStore.heapList[i] != nullptr;
    return live;
  }
  // Linear search of the stack of released records. A hit means the record was given back for
  // reuse rather than kept by its string.
  static bool OnFreeStack(const BasicString* s) {
    for (uint32_t i = 0; i < stringStore.freeDescriptorCount; ++i) {
      if (stringStore.freeDescriptors[i] == s) return true;
    }
    return false;
  }
  // Reads 16-bit word number `word` of a descriptor record, low byte first. Word 0 holds the
  // length and word 1 the offset from dataBlock. For example, a fixed string at dataBlock + 1000
  // with length 8 gives word 0 = 8 and word 1 = 1000.
  static uint16_t RecordWord(const BasicString* s, int word) {
    return static_cast<uint16_t>(s->blockDescriptor[2 * word] | s->blockDescriptor[2 * word + 1]
                                                                    << 8);
  }
};

TEST_F(StringStore, StartupCreatesTheConstantsInTheDataBlock) {
  EXPECT_EQ(Text(EmptyString), "");
  EXPECT_EQ(Text(SpaceString), " ");
  EXPECT_TRUE(SpaceString->inConventional);
  EXPECT_FALSE(SpaceString->temporary);
  // SpaceString's record gives length 1 at data-block offset 256, so conventional text made later
  // starts at offset 257.
  EXPECT_EQ(RecordWord(SpaceString, 0), 1);
  EXPECT_EQ(RecordWord(SpaceString, 1), 256);
  EXPECT_EQ(stringStore.descriptorBottom, sharedZeroOffset - 8);
  EXPECT_EQ(stringStore.heapSize, 1048576u);
  // Temporary indices start at 1, so a mark of 1 means no temporary is live.
  EXPECT_EQ(TemporaryMark(), 1u);
  // StringStoreCheck returns nullptr when the store's invariants hold, otherwise a reason string,
  // which Verify prints.
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, NewStringsStartZeroedAndReserveSpareBytes) {
  BasicString* a = NewString(10, false);
  EXPECT_EQ(a->text, stringStore.heapStart);
  // 42 = the 10 bytes asked for plus 32 spare bytes kept behind each new heap string, so the next
  // string starts at heapStart + 42.
  EXPECT_EQ(stringStore.heapNextFree, 42u);
  EXPECT_EQ(a->temporaryIndex, 0u);
  EXPECT_EQ(a->fieldBinding, nullptr);
  BasicString* t = NewString(5, true);
  EXPECT_EQ(t->text, stringStore.heapStart + 42);
  EXPECT_EQ(t->temporaryIndex, 1u);
  FreeString(t);
  // A reused record is zero-filled again.
  BasicString* u = NewConventionalString(3, true);
  // The released record of t is the first one reused, even though the new string lives in the
  // other store.
  EXPECT_EQ(u, t);
  EXPECT_EQ(u->blockDescriptor, nullptr);
  EXPECT_EQ(u->listIndex, 2u);  // after EmptyString and SpaceString
}

// The one-argument form stops at the first NUL, so a has length 2. The explicit length 5 includes
// the embedded NUL, and nullptr gives length 0. No text is copied: b->text points at the array
// itself and the heap stays empty.
TEST_F(StringStore, LiteralsAreReadOnlyTemporariesOverTheGivenText) {
  static const char text[] = "AB\0CD";
  BasicString* a = NewLiteralString(text);
  BasicString* b = NewLiteralString(text, 5);
  BasicString* c = NewLiteralString(nullptr);
  EXPECT_EQ(a->length, 2);
  EXPECT_EQ(b->length, 5);
  EXPECT_EQ(c->length, 0);
  EXPECT_EQ(reinterpret_cast<const char*>(b->text), text);
  EXPECT_TRUE(a->readOnly && a->temporary);
  EXPECT_EQ(stringStore.heapCount, 0u);
  // Cleanup from mark 1 releases all three literals.
  CleanupTemporaries(1);
  EXPECT_EQ(TemporaryMark(), 1u);
}

TEST_F(StringStore, FixedLengthDestinationKeepsItsLength) {
  uint8_t storage[4] = {'x', 'x', 'x', 'x'};
  BasicString* fixed = NewFixedString(storage, 4, false);
  AssignString(fixed, NewLiteralString("0123456789"));
  // A longer source is cut to the fixed length. A shorter one, on the next assignment, is padded
  // with spaces.
  EXPECT_EQ(Text(fixed), "0123");
  AssignString(fixed, NewLiteralString("AB"));
  EXPECT_EQ(Text(fixed), "AB  ");
  EXPECT_EQ(TemporaryMark(), 1u);  // both literal sources were released
}

TEST_F(StringStore, FixedStringInsideTheDataBlockGetsADescriptorRecord) {
  uint8_t* inside = stringStore.dataBlock + 1000;
  BasicString* fixed = NewFixedString(inside, 8, false);
  ASSERT_NE(fixed->blockDescriptor, nullptr);
  EXPECT_EQ(RecordWord(fixed, 0), 8);
  // Data-block offset 1000.
  EXPECT_EQ(RecordWord(fixed, 1), 1000);
  uint8_t outside[8];
  EXPECT_EQ(NewFixedString(outside, 8, false)->blockDescriptor, nullptr);
  // Storage outside the data block gets no record. So does storage starting exactly at dataBlock,
  // offset 0.
  EXPECT_EQ(NewFixedString(stringStore.dataBlock, 8, false)->blockDescriptor, nullptr);
}

TEST_F(StringStore, AssigningATemporaryTakesOverItsText) {
  BasicString* variable = Heap("old", false);
  BasicString* temporary = Heap("a new value", true);
  uint8_t* text = temporary->text;
  EXPECT_EQ(AssignString(variable, temporary), variable);
  // A temporary source hands its text pointer to the destination instead of being copied. Its
  // record then goes onto the free stack and the temporary list shrinks back.
  EXPECT_EQ(variable->text, text);
  EXPECT_EQ(Text(variable), "a new value");
  EXPECT_TRUE(OnFreeStack(temporary));
  EXPECT_EQ(TemporaryMark(), 1u);
  EXPECT_EQ(stringStore.heapList[variable->listIndex], variable);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, TakeoverInTheDataBlockUpdatesTheDescriptorRecord) {
  BasicString* variable = Conventional("old", false);
  BasicString* temporary = Conventional("conventional", true);
  AssignString(variable, temporary);
  EXPECT_EQ(Text(variable), "conventional");
  // The taken-over text is 12 bytes long, and word 1 follows the new text position.
  EXPECT_EQ(RecordWord(variable, 0), 12);
  EXPECT_EQ(RecordWord(variable, 1), variable->text - stringStore.dataBlock);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, ShorterSourceIsCopiedInPlace) {
  BasicString* variable = Heap("long enough", false);
  uint8_t* text = variable->text;
  BasicString* other = Heap("abc", false);
  AssignString(variable, other);
  // A non-temporary source that fits is copied into the destination's existing bytes, and the
  // source keeps its own text.
  EXPECT_EQ(variable->text, text);
  EXPECT_EQ(Text(variable), "abc");
  EXPECT_EQ(Text(other), "abc");
}

TEST_F(StringStore, NewestVariableGrowsInPlaceIntoItsSpareBytesAndBeyond) {
  BasicString* variable = NewString(0, false);
  uint8_t* text = variable->text;
  AssignString(variable, NewLiteralString("ABC"));
  EXPECT_EQ(variable->text, text);
  // The newest string's end moves to its exact new end: 3, not 3 + 32. Nothing follows it, so it
  // can grow without limit in place.
  EXPECT_EQ(stringStore.heapNextFree, 3u);
  std::string big(5000, 'q');
  AssignString(variable, NewLiteralString(big.c_str()));
  EXPECT_EQ(variable->text, text);
  EXPECT_EQ(Text(variable), big);
  EXPECT_EQ(stringStore.heapNextFree, 5000u);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, GrowthUpToTheNextStringStaysInPlaceThenRelocates) {
  // a occupies 0..5 and b starts at 37, so a can reach 37 bytes in place.
  BasicString* a = Heap("12345", false);  // 32 spare bytes behind it
  BasicString* b = Heap("next", false);
  uint8_t* text = a->text;
  AssignString(a, NewLiteralString(std::string(37, 'x').c_str()));
  EXPECT_EQ(a->text, text);
  AssignString(a, NewLiteralString(std::string(38, 'y').c_str()));
  // 38 bytes would overlap b, so a is moved behind the newest string and its old slot is emptied.
  EXPECT_NE(a->text, text);
  EXPECT_EQ(Text(a), std::string(38, 'y'));
  EXPECT_EQ(Text(b), "next");
  EXPECT_EQ(a->listIndex, 2u);  // moved to the end of the list
  EXPECT_EQ(stringStore.heapList[0], nullptr);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, LastStringGrowsInPlaceAfterNewerOnesAreReleased) {
  BasicString* a = Heap("a", false);
  BasicString* b = Heap("b", false);
  FreeString(Heap("c", false));  // leaves b as the last live string
  FreeString(b);
  EXPECT_EQ(stringStore.heapCount, 1u);
  // c is freed first as the newest. b is then the newest and is freed too, leaving only a.
  // heapNextFree returns to a's end at 1 plus 32 spare.
  EXPECT_EQ(stringStore.heapNextFree, 33u);  // 32 past the end of the newest remaining string
  uint8_t* text = a->text;
  AssignString(a, NewLiteralString(std::string(100, 'z').c_str()));
  EXPECT_EQ(a->text, text);
  EXPECT_EQ(stringStore.heapNextFree, 100u);
}

TEST_F(StringStore, GrowthOverTrailingHolesShortensTheConventionalList) {
  BasicString* a = Conventional("a", false);
  BasicString* b = Conventional("b", false);
  BasicString* c = Conventional("c", false);
  FreeString(b);
  FreeString(c);  // the count drops by one only: b's hole stays at the end
  EXPECT_EQ(stringStore.conventionalCount, a->listIndex + 2);
  uint8_t* text = a->text;
  AssignString(a, NewLiteralString(std::string(100, 'z').c_str()));
  EXPECT_EQ(a->text, text);
  // Growing the last live conventional string in place also drops the trailing hole, so the count
  // ends just past a.
  EXPECT_EQ(stringStore.conventionalCount, a->listIndex + 1);
  EXPECT_EQ(stringStore.textTop, static_cast<uint32_t>(a->text - stringStore.dataBlock) + 100);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, ReleasingTheNewestStringsGivesTheirSpaceBack) {
  BasicString* keep = Heap("keep", false);
  BasicString* x = Heap("xxxxxxxxxx", false);
  BasicString* y = Heap("yy", true);
  FreeString(x);  // a hole below y: nothing is given back yet
  // keep takes 0..4 (next at 36), x takes 36..46 (next at 78) and y takes 78..80 (next at 112).
  // Freeing x only leaves a hole, so heapNextFree stays at 112.
  EXPECT_EQ(stringStore.heapNextFree, 36u + 42u + 34u);
  FreeString(y);
  // Freeing y, the newest, also trims x's hole below it: one live slot remains, and heapNextFree
  // returns to keep's end plus spare, 36.
  EXPECT_EQ(stringStore.heapCount, 1u);
  EXPECT_EQ(stringStore.heapNextFree, 36u);
  FreeString(keep);
  EXPECT_EQ(stringStore.heapNextFree, 0u);
}

TEST_F(StringStore, ReleasingTheNewestVariableAboveHolesTrimsThemAll) {
  BasicString* keep = Heap("keep", false);
  BasicString* x = Heap("xxxxxxxxxx", false);
  BasicString* y = Heap("yyy", false);
  BasicString* z = Heap("zz", false);
  FreeString(y);  // not the newest: only a hole
  FreeString(x);
  EXPECT_EQ(stringStore.heapCount, 4u);
  FreeString(z);  // the newest: its slot and both holes below it go
  EXPECT_EQ(stringStore.heapCount, 1u);
  EXPECT_EQ(stringStore.heapNextFree, 36u);
  // The trimmed space is handed out again from offset 36.
  EXPECT_EQ(NewString(1, false)->text, stringStore.heapStart + 36);
  EXPECT_EQ(Text(keep), "keep");
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, ReleasingMoreVariablesThanOneDescriptorBlockHoldsNewestFirst) {
  // More records than the first block and the first stack capacity: every release must find
  // room on the free stack, and every record comes back for the next strings.
  std::vector<BasicString*> strings;
  for (int i = 0; i < 140000; ++i) strings.push_back(NewString(1, false));
  for (auto it = strings.rbegin(); it != strings.rend(); ++it) FreeString(*it);
  EXPECT_EQ(stringStore.heapCount, 0u);
  EXPECT_EQ(stringStore.heapNextFree, 0u);
  EXPECT_GE(stringStore.freeDescriptorCount, 140000u);
  EXPECT_GE(stringStore.freeDescriptorCapacity, stringStore.freeDescriptorCount);
  // The free stack is last in, first out. strings.front() was released last, so it is taken first.
  EXPECT_EQ(NewString(1, false), strings.front());  // the last one released is taken first
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, CompactionLeavesStringsWithin32BytesInPlace) {
  BasicString* a = Heap("aaaa", false);                 // 0..4, spare to 36
  BasicString* gap = Heap(std::string(1, 'g'), false);  // 36..37
  BasicString* b = Heap("bbbb", false);                 // 69..73
  BasicString* c = Heap("cccc", false);                 // 105..109
  FreeString(gap);
  uint8_t* start = stringStore.heapStart;
  CompactTextHeap(0);
  EXPECT_EQ(a->text, start);
  // b lies 65 bytes above the end of a: moved to 4. c then lies 101 above 8: moved to 8.
  EXPECT_EQ(b->text, start + 4);
  EXPECT_EQ(c->text, start + 8);
  // Compaction leaves no spare bytes behind the last string: c ends at 8 + 4 = 12.
  EXPECT_EQ(stringStore.heapNextFree, 12u);
  EXPECT_EQ(Text(b), "bbbb");

  // A string at most 32 bytes above its packed place stays; 33 bytes above, it moves.
  BasicString* d = NewString(0, false);  // at 12
  BasicString* e = Heap("ee", false);    // at 44: exactly 32 above the end of c
  FreeString(d);
  CompactTextHeap(0);
  EXPECT_EQ(e->text, start + 44);
  // Compaction again drops the spare bytes after e, so free space starts at e's end, 46.
  EXPECT_EQ(stringStore.heapNextFree, 46u);
  BasicString* f = Heap("f", false);  // at 46
  BasicString* g = Heap("g", false);  // at 79: 33 above the end of e
  FreeString(f);
  CompactTextHeap(0);
  // g lay 33 bytes above f's freed place, which is more than 32, so it was packed down to 46.
  EXPECT_EQ(g->text, start + 46);
  EXPECT_EQ(Text(g), "g");
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, HeapGrowsGeometricallyAndRebasesLiveStrings) {
  std::vector<BasicString*> kept;
  for (int i = 0; i < 40; ++i) {
    BasicString* s = Heap(std::string(30000, static_cast<char>('A' + i % 26)), false);
    kept.push_back(s);
  }
  // Each string needs 30032 bytes with spare. Thirty-four of them fit in 1048576, and the 35th
  // forces one growth. The new size expected is that 30032-byte request plus twice the starting
  // 1048576, which holds all 40 strings.
  EXPECT_EQ(stringStore.heapSize, 30032u + 2 * 1048576u);
  for (int i = 0; i < 40; ++i) {
    // All strings, including those made before the growth, must read back through their updated
    // text pointers.
    EXPECT_EQ(Text(kept[i]), std::string(30000, static_cast<char>('A' + i % 26)));
  }
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, NewestStringThatOutgrowsTheHeapIsRelocatedIntoAGrownHeap) {
  BasicString* big = Heap(std::string(1000000, 'a'), false);
  std::string bigger(1048577, 'b');
  // big is the newest string, but 1048577 bytes exceed the whole 1048576-byte heap. The heap must
  // grow, to the request plus twice the old size.
  AssignString(big, NewLiteralString(bigger.c_str()));
  EXPECT_EQ(Text(big), bigger);
  EXPECT_EQ(stringStore.heapSize, 1048577u + 2 * 1048576u);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, ConcatenationWithAnEmptyOperandReturnsTheOtherOperand) {
  BasicString* variable = Heap("value", false);
  BasicString* empty = NewLiteralString("");
  // An empty operand yields the other operand object itself. No temporary is made and the variable
  // stays non-temporary.
  EXPECT_EQ(ConcatStrings(variable, empty), variable);
  EXPECT_FALSE(variable->temporary);
  EXPECT_EQ(ConcatStrings(EmptyString, variable), variable);
  BasicString* joined = ConcatStrings(NewLiteralString("ab"), Heap("cd", true));
  EXPECT_EQ(Text(joined), "abcd");
  // Two non-empty operands give a new temporary holding both texts.
  EXPECT_TRUE(joined->temporary);
  CleanupTemporaries(1);
  // After cleanup no temporary heap string remains: the "cd" operand and the joined result are
  // gone, and only the variable's slot is left.
  EXPECT_EQ(LiveHeapStrings(), 1);  // only the variable is left
}

TEST_F(StringStore, CleanupReleasesEveryTemporaryOfTheStatement) {
  BasicString* variable = NewString(0, false);
  const uint32_t mark = TemporaryMark();
  // The expected text shows StrSingle(1.5f) giving " 1.5", with a leading space, so the joined
  // value has two spaces.
  AssignString(variable, ConcatStrings(NewLiteralString("x = "), StrSingle(1.5f)));
  NewLiteralString("printed literal");
  StrDouble(2.0);
  BasicString* outer = NewLiteralString("outer");
  const uint32_t inner = TemporaryMark();
  NewLiteralString("inner");
  CleanupTemporaries(inner);
  EXPECT_EQ(TemporaryMark(), inner);
  // outer was the last temporary created before inner was taken, so its index is one below that
  // mark and it survives the inner cleanup.
  EXPECT_EQ(outer->temporaryIndex, inner - 1);
  // CleanupTemporaries passes its second argument back unchanged. This lets a call release
  // temporaries and return a computed value in one expression.
  EXPECT_EQ(CleanupTemporaries(mark, 42), 42);
  EXPECT_EQ(TemporaryMark(), mark);
  EXPECT_EQ(Text(variable), "x =  1.5");
  EXPECT_EQ(LiveHeapStrings(), 1);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, MakeTemporaryHandsAFunctionResultToTheCaller) {
  BasicString* result = Heap("result", false);
  // MakeTemporary returns its argument after marking it temporary, so the next assignment consumes
  // it like any other temporary.
  EXPECT_EQ(MakeTemporary(result), result);
  EXPECT_TRUE(result->temporary);
  BasicString* variable = NewString(0, false);
  AssignString(variable, result);  // taken over
  EXPECT_EQ(Text(variable), "result");
  EXPECT_EQ(TemporaryMark(), 1u);
}

TEST_F(StringStore, NewStringCopyAcceptsBytesFromTheHeapItself) {
  BasicString* big = Heap(std::string(600000, 'b'), false);
  // The copy needs a heap growth that moves the source bytes.
  BasicString* copy = NewStringCopy(big->text, big->length, true);
  EXPECT_EQ(Text(copy), Text(big));
}

// Expected results as BASIC truth values: -1 for true, 0 for false.
struct CompareCase {
  std::string left, right;
  int32_t equal, less, greater;
};

// Each paired function is checked as the bitwise NOT of its partner, since ~(-1) is 0 and ~0 is
// -1. The cases cover a shorter prefix sorting first, unsigned byte order and embedded NULs
// compared by length.
TEST_F(StringStore, ComparisonsGiveBasicTruthValues) {
  const CompareCase cases[] = {
      {"AB", "ABC", 0, -1, 0},
      {"ABC", "AB", 0, 0, -1},
      {"", "", -1, 0, 0},
      {"", "A", 0, -1, 0},
      {std::string(1, '\xC8'), "A", 0, 0, -1},  // byte 200 sorts after byte 65
      {"abc", "abc", -1, 0, 0},
      {std::string("a\0b", 3), std::string("a\0c", 3), 0, -1, 0},
  };
  for (const CompareCase& c : cases) {
    BasicString* l = Heap(c.left, true);
    BasicString* r = Heap(c.right, true);
    EXPECT_EQ(StringsEqual(l, r), c.equal) << c.left << "|" << c.right;
    EXPECT_EQ(StringsDiffer(l, r), ~c.equal);
    EXPECT_EQ(StringLess(l, r), c.less);
    EXPECT_EQ(StringGreaterOrEqual(l, r), ~c.less);
    EXPECT_EQ(StringGreater(l, r), c.greater);
    EXPECT_EQ(StringLessOrEqual(l, r), ~c.greater);
    EXPECT_EQ(StringLength(l), static_cast<int32_t>(c.left.size()));
    EXPECT_TRUE(l->temporary && r->temporary);  // comparisons never release
  }
}

TEST_F(StringStore, DataBlockCompactionMovesTextAndUpdatesRecords) {
  BasicString* a = Conventional("first", false);
  BasicString* garbage = Conventional(std::string(100, 'g'), true);
  BasicString* b = Conventional("second", false);
  FreeString(garbage);
  // The freed 100-byte temporary leaves a gap between a and b that compaction closes.
  CompactDataBlock(0);
  EXPECT_EQ(b->text, a->text + 5);
  EXPECT_EQ(Text(b), "second");
  EXPECT_EQ(RecordWord(b, 1), b->text - stringStore.dataBlock);
  // a starts at 257, just after SpaceString's byte at 256. With 5 bytes of "first" and 6 of
  // "second", textTop becomes 268.
  EXPECT_EQ(stringStore.textTop, 257u + 5 + 6);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

TEST_F(StringStore, ConventionalGrowthRelocatesInsideTheDataBlock) {
  BasicString* a = Conventional("ab", false);
  BasicString* b = Conventional("cd", false);
  AssignString(a, NewLiteralString("longer text"));
  EXPECT_EQ(Text(a), "longer text");
  EXPECT_EQ(Text(b), "cd");
  // b directly follows a's old 2 bytes, so the longer a cannot grow in place. It is moved to the
  // top of the text, just after b, and its record follows.
  EXPECT_EQ(a->text, b->text + 2);
  EXPECT_EQ(RecordWord(a, 1), a->text - stringStore.dataBlock);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

// 100 strings of 1000 bytes cannot fit in the data block. The critical error ends the forked
// process, and EXPECT_EXIT requires exit code 0.
TEST_F(StringStore, AFullDataBlockIsACriticalError) {
  EXPECT_EXIT(
      {
        ResetMessageBoxStub();
        for (int i = 0; i < 100; ++i) Conventional(std::string(1000, 'x'), false);
      },
      ::testing::ExitedWithCode(0), "");
}

// Every conventional string, even an empty one, needs a descriptor record in the data block. 20000
// of them cannot fit.
TEST_F(StringStore, DescriptorRecordsRunningIntoTextAreACriticalError) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 20000; ++i) NewConventionalString(0, false);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(StringStore, ListsAndStacksGrowPastTheirFirstCapacity) {
  std::vector<BasicString*> strings;
  for (int i = 0; i < 70000; ++i) strings.push_back(NewString(1, true));
  // The heap list and the temporary list must hold more than 65535 entries.
  EXPECT_GT(stringStore.heapLastIndex, 65535u);
  EXPECT_GT(stringStore.temporaryLastIndex, 65535u);
  for (BasicString* s : strings) FreeString(s);
  EXPECT_GE(stringStore.freeDescriptorCapacity, 70000u);
  EXPECT_EQ(stringStore.heapCount, 0u);
  EXPECT_EQ(TemporaryMark(), 1u);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

// ---- Randomised run against a model ----------------------------------------------------------

class StringStoreModel : public StringStore {
 protected:
  // A fixed seed keeps every run's sequence of operations the same, so a failing step reproduces.
  std::mt19937 random{2024};
  std::map<BasicString*, std::string> expected;  // every live string the test owns
  std::vector<BasicString*> variables;           // non-temporary strings
  std::vector<BasicString*> temporaries;         // live temporaries
  // Backing bytes for fixed-length strings. These are never removed, and moving an inner vector
  // during growth keeps its buffer, so each string's storage pointer stays valid.
  std::vector<std::vector<uint8_t>> fixedStorage;
  // Caps conventional variables at 1500, because their records are not recovered in this run and
  // the data block would fill.
  int conventionalVariablesMade = 0;

  // Returns 0..n-1; n must be positive.
  int Pick(int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); }

  // The length is 0..maximum and the bytes are arbitrary, NULs included.
  std::string RandomText(int maximum) {
    std::string t(static_cast<size_t>(Pick(maximum + 1)), '\0');
    for (char& c : t) c = static_cast<char>(random());
    return t;
  }

  // Fails the step if the store did not mark the new string temporary, before the model records
  // it.
  void AddTemporary(BasicString* s, const std::string& text) {
    ASSERT_TRUE(s->temporary);
    expected[s] = text;
    temporaries.push_back(s);
  }
  // Drops s from all three collections, whichever it is in. Constants are never in them.
  void Forget(BasicString* s) {
    expected.erase(s);
    std::erase(temporaries, s);
    std::erase(variables, s);
  }
  // A string the test may consume: a live temporary, a variable or a constant.
  BasicString* AnySource() {
    // k 0..4 picks a temporary and k 0..8 a variable, when one exists. Otherwise the constant is
    // chosen by parity: k = 9 gives EmptyString, and k = 6 with no variables gives SpaceString.
    int k = Pick(10);
    if (k < 5 && !temporaries.empty())
      return temporaries[static_cast<size_t>(Pick(static_cast<int>(temporaries.size())))];
    if (k < 9 && !variables.empty())
      return variables[static_cast<size_t>(Pick(static_cast<int>(variables.size())))];
    return k % 2 ? EmptyString : SpaceString;
  }
  // The constants are not in expected, so they are answered directly. at() throws for any string
  // the model does not know.
  std::string Contents(BasicString* s) {
    if (s == EmptyString) return "";
    if (s == SpaceString) return " ";
    return expected.at(s);
  }

  void Step() {
    // Each step makes one of 14 kinds of operation. Assignment has three cases, so it is picked
    // most often.
    switch (Pick(14)) {
      case 0: {  // a heap variable
        if (variables.size() > 150) break;
        BasicString* s = NewString(0, false);
        expected[s] = "";
        variables.push_back(s);
        break;
      }
      case 1: {  // a conventional variable (descriptor records are never given back here)
        if (conventionalVariablesMade >= 1500 || variables.size() > 150) break;
        ++conventionalVariablesMade;
        BasicString* s = NewConventionalString(0, false);
        expected[s] = "";
        variables.push_back(s);
        break;
      }
      case 2: {  // a fixed-length variable
        if (variables.size() > 150) break;
        // Length 0..19, filled with 'f', and the model's expected text is that storage as it
        // stands.
        fixedStorage.emplace_back(static_cast<size_t>(Pick(20)), uint8_t('f'));
        auto& storage = fixedStorage.back();
        BasicString* s =
            NewFixedString(storage.data(), static_cast<int32_t>(storage.size()), false);
        expected[s] = std::string(storage.begin(), storage.end());
        variables.push_back(s);
        break;
      }
      case 3: {  // now and then a big one, so that the text heap fills, compacts and grows
        // One time in four, the text may be up to 150000 bytes.
        std::string t = RandomText(Pick(4) == 0 ? 150000 : 200);
        AddTemporary(NewStringCopy(t.data(), static_cast<int32_t>(t.size()), true), t);
        break;
      }
      case 4: {
        static const char* const literals[] = {"", "A", "literal text", "\xff\x01"};
        const char* l = literals[Pick(4)];
        AddTemporary(NewLiteralString(l), l);
        break;
      }
      case 5: {
        // Limits the number of live strings the model tracks.
        if (expected.size() > 400) break;
        std::string t = RandomText(60);
        BasicString* s = NewConventionalString(static_cast<uint32_t>(t.size()), true);
        std::memcpy(s->text, t.data(), t.size());
        AddTemporary(s, t);
        break;
      }
      case 6:
      case 7:
      case 8: {  // assignment
        if (variables.empty()) break;
        BasicString* d = variables[static_cast<size_t>(Pick(static_cast<int>(variables.size())))];
        BasicString* s = AnySource();
        // Self-assignment is not exercised.
        if (s == d) break;
        std::string value = Contents(s);
        if (d->fixedLength) {
          // The model mirrors the fixed-length rule: cut or pad with spaces to the destination's
          // length.
          value.resize(expected[d].size(), ' ');
        } else if (d->inConventional && value.size() > 200) {
          break;  // keeps the live text of the 64 KB data block bounded
        }
        // Read before the call, because assigning a temporary releases its record and the flag can
        // no longer be trusted afterwards.
        const bool consumed = s->temporary;
        EXPECT_EQ(AssignString(d, s), d);
        expected[d] = value;
        if (consumed) Forget(s);
        break;
      }
      case 9: {  // concatenation
        BasicString* l = AnySource();
        BasicString* r = AnySource();
        // A temporary passed as both operands would be released twice.
        if (l == r && l->temporary) break;  // a temporary is consumed once
        std::string lt = Contents(l), rt = Contents(r);
        if (lt.size() + rt.size() > 100000) break;
        BasicString* result = ConcatStrings(l, r);
        // When an operand is empty, the model leaves both operands as they were. Otherwise any
        // temporary operand is treated as consumed and the result joins the model as a new
        // temporary.
        if (rt.empty()) {
          EXPECT_EQ(result, l);
        } else if (lt.empty()) {
          EXPECT_EQ(result, r);
        } else {
          if (std::find(temporaries.begin(), temporaries.end(), l) != temporaries.end()) Forget(l);
          if (std::find(temporaries.begin(), temporaries.end(), r) != temporaries.end()) Forget(r);
          AddTemporary(result, lt + rt);
        }
        break;
      }
      case 10: {  // a variable goes out of scope
        if (variables.empty()) break;
        BasicString* s = variables[static_cast<size_t>(Pick(static_cast<int>(variables.size())))];
        FreeString(s);
        Forget(s);
        break;
      }
      case 11: {  // end of statement: cleanup to a mark
        // The mark lies in 1..TemporaryMark(). A mark equal to TemporaryMark() releases nothing,
        // and a mark of 1 releases every temporary.
        uint32_t mark = static_cast<uint32_t>(1 + Pick(static_cast<int>(TemporaryMark())));
        std::vector<BasicString*> released;
        // Collected before the cleanup, since afterwards the released records may be reused and
        // their indices no longer mean anything.
        for (BasicString* t : temporaries) {
          if (t->temporaryIndex >= mark) released.push_back(t);
        }
        CleanupTemporaries(mark);
        for (BasicString* t : released) Forget(t);
        break;
      }
      case 12: {  // a string FUNCTION returns its result variable
        if (variables.empty()) break;
        BasicString* s = variables[static_cast<size_t>(Pick(static_cast<int>(variables.size())))];
        // The string keeps its contents in the model but moves from the variables to the
        // temporaries.
        MakeTemporary(s);
        std::erase(variables, s);
        temporaries.push_back(s);
        break;
      }
      case 13:  // forced compactions
        if (Pick(2)) {
          // The argument is random in 0..999.
          CompactTextHeap(static_cast<uint32_t>(Pick(1000)));
        } else {
          CompactDataBlock(0);
        }
        break;
    }
  }

  // The invariants are checked after every step. The contents of every live string are compared
  // only when asked, because that walk is slower.
  void Verify(int step, bool contents) {
    const char* why = StringStoreCheck();
    ASSERT_EQ(why, nullptr) << "step " << step << ": " << why;
    if (!contents) return;
    for (const auto& [s, text] : expected) {
      ASSERT_EQ(Text(s), text) << "step " << step;
    }
  }
};

TEST_F(StringStoreModel, MixedOperationsKeepContentsAndInvariants) {
  for (int step = 0; step < 20000; ++step) {
    Step();
    // Contents are compared every eighth step. The HasFailure check stops the loop after a
    // non-fatal failure so that one fault does not flood the output.
    ASSERT_NO_FATAL_FAILURE(Verify(step, step % 8 == 0));
    if (HasFailure()) return;
  }
  ASSERT_NO_FATAL_FAILURE(Verify(-1, true));
  // The 150000-byte texts must have forced at least one heap growth.
  EXPECT_GT(stringStore.heapSize, initialHeapSize);  // the run made the heap grow
  // Releasing every remaining temporary must leave the store consistent.
  CleanupTemporaries(1);
  EXPECT_EQ(TemporaryMark(), 1u);
  EXPECT_EQ(StringStoreCheck(), nullptr);
}

}  // namespace
