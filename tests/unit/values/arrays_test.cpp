// Integer conversions, arrays and subscripts, the static pool, memory locks, the conventional
// dynamic area, DEF SEG, PEEK and POKE, routine entry and exit.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "values_fixture.h"

using namespace runtime;

namespace {

// All three fixtures share the ValuesTest setup and differ only in name, which groups the tests.
class Arrays : public ValuesTest {};
class ConventionalMemory : public ValuesTest {};
class StaticPool : public ValuesTest {};

const long double nan = std::numeric_limits<long double>::quiet_NaN();
const long double inf = std::numeric_limits<long double>::infinity();

struct RoundCase {
  long double value;
  // The subscript column is always the low 32 bits of the long64 column. For example, 4294967301 =
  // 2^32 + 5 gives 5, and -2147483649 gives INT32_MAX.
  int32_t long32;  // RoundDoubleToLong of the value as a DOUBLE
  int64_t long64;  // RoundToInteger64
  int32_t subscript;
};

TEST(Conversions, RoundToNearestTiesToEvenWithTheMostNegativeValueOutOfRange) {
  // Ties go to the even neighbour: 0.5 gives 0, 2.5 gives 2 and -2.5 gives -2. 2147483647.5 rounds
  // to 2^31, which is outside int32, so it yields INT32_MIN. Out-of-range values, NaN and
  // infinities give INT32_MIN or INT64_MIN, and INT64_MIN has low bits 0 for the subscript.
  const RoundCase cases[] = {
      {0.5L, 0, 0, 0},
      {1.5L, 2, 2, 2},
      {2.5L, 2, 2, 2},
      {3.5L, 4, 4, 4},
      {-2.5L, -2, -2, -2},
      {-0.4L, 0, 0, 0},
      {2147483647.0L, INT32_MAX, 2147483647LL, INT32_MAX},
      {2147483647.5L, INT32_MIN, 2147483648LL, INT32_MIN},  // ties to even: 2^31
      {-2147483648.0L, INT32_MIN, -2147483648LL, INT32_MIN},
      {-2147483648.5L, INT32_MIN, -2147483648LL, INT32_MIN},
      {-2147483649.0L, INT32_MIN, -2147483649LL, INT32_MAX},  // low 32 bits of the 64-bit value
      {4294967301.0L, INT32_MIN, 4294967301LL, 5},
      {9223372036854775807.0L, INT32_MIN, INT64_MAX, -1},
      {9223372036854775808.0L, INT32_MIN, INT64_MIN, 0},
      {nan, INT32_MIN, INT64_MIN, 0},
      {inf, INT32_MIN, INT64_MIN, 0},
      {-inf, INT32_MIN, INT64_MIN, 0},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(RoundDoubleToLong(static_cast<double>(c.value)), c.long32)
        << static_cast<double>(c.value);
    EXPECT_EQ(RoundToInteger64(c.value), c.long64) << static_cast<double>(c.value);
    EXPECT_EQ(SubscriptValue(c.value), c.subscript) << static_cast<double>(c.value);
  }
  // SINGLE rounding also goes to even: -3.5 gives -4. 3e9 and NaN do not fit and give INT32_MIN.
  EXPECT_EQ(RoundSingleToLong(2.5f), 2);
  EXPECT_EQ(RoundSingleToLong(-3.5f), -4);
  EXPECT_EQ(RoundSingleToLong(3e9f), INT32_MIN);
  EXPECT_EQ(RoundSingleToLong(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
}

TEST(Conversions, FixTruncatesTowardZero) {
  // FIX drops the fraction toward zero, so -2.7 gives -2 and not -3. -1e20 is already whole and
  // stays unchanged.
  EXPECT_EQ(FixDouble(2.7), 2.0);
  EXPECT_EQ(FixDouble(-2.7), -2.0);
  EXPECT_EQ(FixDouble(-0.5), 0.0);
  EXPECT_EQ(FixExtended(-1e20L), -1e20L);
  EXPECT_EQ(FixExtended(123456789.99L), 123456789.0L);
}

TEST_F(Arrays, StaticArrayBoundsAndSubscripts) {
  // Bounds 0 TO 50 give 51 elements. The last argument is the element size in bytes, as the
  // offsets in the tests below show: 4 for SINGLE.
  ArrayDescriptor* a = DimStaticArray(0, 50, 4);
  EXPECT_EQ(a->flags, uintptr_t(ArrayAllocated | ArrayStatic));
  EXPECT_EQ(a->count, 51u);
  EXPECT_EQ(a->stride, 1u);
  EXPECT_EQ(a->memLock->kind, 4);
  EXPECT_EQ(Lbound(a, 1, 1), 0);
  EXPECT_EQ(Ubound(a, 1, 1), 50);
  *SingleElement(a, 50) = 7.0f;
  EXPECT_EQ(PendingError(), 0u);
  EXPECT_EQ(reinterpret_cast<float*>(a->data)[50], 7.0f);
  // A fractional subscript rounds to even before indexing, so 2.5 selects element 2 and 3.5
  // selects element 4.
  EXPECT_EQ(SingleElement(a, 2.5L), reinterpret_cast<float*>(a->data) + 2);
  EXPECT_EQ(SingleElement(a, 3.5L), reinterpret_cast<float*>(a->data) + 4);
  // All elements except the one written start at zero.
  for (float* p = reinterpret_cast<float*>(a->data); p < reinterpret_cast<float*>(a->data) + 51;
       ++p) {
    if (p != reinterpret_cast<float*>(a->data) + 50) {
      EXPECT_EQ(*p, 0.0f);
    }
  }
  // Asking for dimension 2 of a one-dimensional array gives 0 and error 9.
  EXPECT_EQ(Lbound(a, 2, 1), 0);
  EXPECT_EQ(PendingError(), 9u);
}

struct BadSubscript {
  long double subscript;
};

TEST_F(Arrays, SubscriptsOutsideTheArrayRaiseError9AndTouchNoElement) {
  ArrayDescriptor* a = DimStaticArray(0, 50, 4);
  // Each subscript falls outside 0..50 after rounding: 51.5 becomes 52 and -0.6 becomes -1.
  const BadSubscript cases[] = {{51}, {-1}, {51.5L}, {-0.6L}, {1e10L}};
  for (const BadSubscript& c : cases) {
    ClearError();
    float* p = SingleElement(a, c.subscript);
    EXPECT_EQ(PendingError(), 9u) << static_cast<double>(c.subscript);
    // The scratch element reads zero on every pass, even after the previous pass stored 99 in it,
    // and element 0 of the array is never touched.
    EXPECT_EQ(*p, 0.0f);
    *p = 99.0f;  // the rest of the statement writes into a scratch element
    EXPECT_EQ(reinterpret_cast<float*>(a->data)[0], 0.0f);
  }
  // CheckSubscript returns the index when it lies in 0..count-1 and returns 0 otherwise.
  EXPECT_EQ(CheckSubscript(5, 51), 5);
  EXPECT_EQ(CheckSubscript(-1, 51), 0);
  EXPECT_EQ(CheckSubscript(51, 51), 0);
}

TEST_F(Arrays, ArraysWithOtherLowerBounds) {
  ArrayDescriptor* a = DimStaticArray(-5, 5, 8);
  EXPECT_EQ(Lbound(a, 1, 1), -5);
  EXPECT_EQ(Ubound(a, 1, 1), 5);
  EXPECT_EQ(ArrayElement(a, -5, 8), a->data);
  // Subscript 5 is 10 elements above the lower bound -5, so with 8-byte elements it sits at byte
  // 80.
  EXPECT_EQ(ArrayElement(a, 5, 8), a->data + 80);
  EXPECT_EQ(PendingError(), 0u);
  ArrayDescriptor* high = DimStaticArray(INT32_MAX - 1, INT32_MAX, 4);
  // The offset counts from the lower bound, so even bounds near INT32_MAX compute without
  // overflow. INT32_MIN lies below the lower bound and gives error 9.
  EXPECT_EQ(ArrayElement(high, INT32_MAX, 4), high->data + 4);
  ArrayElement(high, INT32_MIN, 4);
  EXPECT_EQ(PendingError(), 9u);
}

TEST_F(Arrays, ReversedBoundsAndHugeArraysAreErrors) {
  // A lower bound above the upper bound gives error 9 and leaves the descriptor unallocated.
  ArrayDescriptor* reversed = DimStaticArray(5, 4, 4);
  EXPECT_EQ(PendingError(), 9u);
  EXPECT_EQ(reversed->flags & ArrayAllocated, 0u);
  ClearError();
  // 2000000001 four-byte elements give error 7, and the data points at the shared zero area
  // instead of storage.
  ArrayDescriptor* huge = DimStaticArray(0, 2000000000, 4);
  EXPECT_EQ(PendingError(), 7u);
  EXPECT_EQ(huge->data, SharedZeroArea());
}

TEST_F(Arrays, ReleasingAStaticArrayZeroesItAndKeepsItsBounds) {
  ArrayDescriptor* a = DimStaticArray(1, 10, 4);
  *SingleElement(a, 3) = 1.0f;
  // Erasing a static array only clears its elements; its flags and bounds stay.
  EraseArray(a, 4);
  EXPECT_EQ(a->flags, uintptr_t(ArrayAllocated | ArrayStatic));
  EXPECT_EQ(Ubound(a, 1, 1), 10);
  EXPECT_EQ(*SingleElement(a, 3), 0.0f);
}

TEST_F(Arrays, ReleasedDynamicArraysPointAtTheSharedZeroAreaAndStayZero) {
  // This runs once for a normal dynamic array and once for a conventional one. The only difference
  // is the ArrayConventional flag.
  for (bool conventional : {false, true}) {
    ClearError();
    ArrayDescriptor* a = DimDynamicArray(0, 50, 4, conventional);
    EXPECT_EQ(a->flags, conventional ? uintptr_t(ArrayAllocated | ArrayConventional)
                                     : uintptr_t(ArrayAllocated));
    *SingleElement(a, 10) = 5.0f;
    EraseArray(a, 4);
    EXPECT_EQ(a->flags & ArrayAllocated, 0u);
    // With lowerBound INT32_MAX and count 0, every subscript is out of range, INT32_MAX included.
    EXPECT_EQ(a->lowerBound, INT32_MAX);
    EXPECT_EQ(a->count, 0u);
    EXPECT_EQ(a->stride, 0u);
    EXPECT_EQ(a->data, SharedZeroArea());
    EXPECT_EQ(reinterpret_cast<float*>(a->data)[0], 0.0f);
    for (long double s : {0.0L, 10.0L, 50.0L, -1.0L, 2147483647.0L}) {
      ClearError();
      *reinterpret_cast<double*>(ArrayElement(a, s, 8)) = 123.0;
      EXPECT_EQ(PendingError(), 9u);
    }
    ClearError();
    Ubound(a, 1, 1);
    EXPECT_EQ(PendingError(), 9u);
    EXPECT_EQ(StringStoreCheck(), nullptr);  // includes: the zero area is still zero
    EraseArray(a, 4);                        // releasing twice does nothing
  }
}

TEST_F(Arrays, ReleasingEveryProgramArray) {
  ArrayDescriptor* fixed = DimStaticArray(0, 3, 4);
  ArrayDescriptor* dynamic = DimDynamicArray(0, 3, 4, false);
  *SingleElement(fixed, 1) = 2.0f;
  // Static arrays are cleared in place, and dynamic arrays are detached to the shared zero area.
  ReleaseProgramArrays();
  EXPECT_EQ(*SingleElement(fixed, 1), 0.0f);
  EXPECT_EQ(dynamic->data, SharedZeroArea());
}

TEST_F(Arrays, BoundsOfEveryDimensionOfALargerDescriptor) {
  // Two dimensions, (1 TO 3, -2 TO 7): the block of the last dimension comes first.
  uintptr_t words[13] = {};
  words[2] = ArrayAllocated;
  words[4] = static_cast<uintptr_t>(intptr_t(-2));
  words[5] = 10;
  words[8] = 1;
  words[9] = 3;
  const auto* a = reinterpret_cast<const ArrayDescriptor*>(words);
  EXPECT_EQ(Lbound(a, 1, 2), 1);
  EXPECT_EQ(Ubound(a, 1, 2), 3);
  EXPECT_EQ(Lbound(a, 2, 2), -2);
  EXPECT_EQ(Ubound(a, 2, 2), 7);
  EXPECT_EQ(PendingError(), 0u);
  // Dimensions 0 and 3 do not exist in a two-dimensional array, so each gives 0 and error 9.
  EXPECT_EQ(Lbound(a, 0, 2), 0);
  EXPECT_EQ(PendingError(), 9u);
  ClearError();
  EXPECT_EQ(Ubound(a, 3, 2), 0);
  EXPECT_EQ(PendingError(), 9u);
}

TEST_F(Arrays, MemoryLockIdsAreNeverGivenTwice) {
  const uint64_t before = memLockIdCounter;
  // Ids already start at 1073741823 or above before the test runs. Each NewMemLock takes the next
  // id.
  EXPECT_GE(before, 1073741823u);
  MemLock* a = NewMemLock();
  MemLock* b = NewMemLock();
  EXPECT_EQ(a->id, before + 1);
  EXPECT_EQ(b->id, before + 2);
  a->kind = 1;
  a->pointer = std::malloc(16);
  FreeMemLock(a);
  // Freeing a lock sets its id to 0 and its pointer to null.
  EXPECT_EQ(a->id, 0u);
  EXPECT_EQ(a->pointer, nullptr);
  FreeMemLock(a);  // a second release is ignored
  MemLock* c = NewMemLock();
  EXPECT_EQ(c, a);  // the record is reused under a new id
  // The reused record gets a fresh id and its kind is reset, so it carries nothing over from its
  // earlier use.
  EXPECT_EQ(c->id, before + 3);
  EXPECT_EQ(c->kind, 0);
  std::vector<MemLock*> many;
  for (int i = 0; i < 25000; ++i) many.push_back(NewMemLock());
  for (MemLock* r : many) FreeMemLock(r);
  // 25000 allocations advance the counter by exactly 25000. Freed records are reused, but their
  // ids never are.
  EXPECT_EQ(memLockIdCounter, before + 3 + 25000);
}

TEST_F(Arrays, RoutineEntryAndExitGiveStorageBack) {
  RoutineFrame main;
  EnterMainRoutine(&main);
  MemLock* mainLock = main.lock;
  // The main routine's frame gets a lock of kind 3.
  EXPECT_EQ(mainLock->kind, 3);
  EnterMainRoutine(&main);  // RUN restarts the routine: the lock is kept
  EXPECT_EQ(main.lock, mainLock);

  RoutineFrame sub;
  EnterRoutine(&sub);
  // Entering a routine records the current temporary mark in its frame.
  EXPECT_EQ(sub.temporaryMark, TemporaryMark());
  uint8_t* position = StaticPosition();
  const uint32_t bottom = stringStore.descriptorBottom;
  ArrayDescriptor* local = DimStaticArray(0, 9, 4);
  BasicString* name = NewConventionalString(4, false);
  // A conventional string of length 4 moves the descriptor bottom down by 4.
  EXPECT_EQ(stringStore.descriptorBottom, bottom - 4);
  FreeString(name);
  MemLock* lock = sub.lock;
  // Exit returns the static pool position and the descriptor bottom to their values at entry, and
  // frees the routine's lock.
  ExitRoutine(&sub);
  EXPECT_EQ(StaticPosition(), position);
  EXPECT_EQ(stringStore.descriptorBottom, bottom);
  EXPECT_EQ(lock->id, 0u);
  (void)local;
}

TEST_F(StaticPool, RequestsBeyondTheBlockStartANewBlockOfRequestPlusTwiceTheLastSize) {
  uint8_t* first = StaticAlloc(16);
  std::memset(first, 0xAB, 16);
  const size_t remaining = static_cast<size_t>(staticPool.limit - staticPool.position);
  // This fills the current block to 8 bytes below its limit. Being contiguous, it starts right
  // after the first 16 bytes.
  uint8_t* fits = StaticAlloc(remaining - 8);
  EXPECT_EQ(fits, first + 16);
  // 4096 bytes no longer fit, so a new block of 4096 + 2 x 1048576 bytes begins, the request plus
  // twice the previous block size.
  uint8_t* next = StaticAlloc(4096);
  EXPECT_EQ(staticPool.lastBlockSize, 4096u + 2 * 1048576u);
  EXPECT_EQ(staticPool.blockStart, next);
  EXPECT_EQ(staticPool.limit, next + 4096 + 2 * 1048576);
  EXPECT_EQ(first[15], 0xAB);  // the old block stays valid
  // Restoring a mark from the old block goes back to the start of the current one.
  StaticRestore(first + 16);
  EXPECT_EQ(StaticPosition(), next);
  uint8_t* mark = StaticPosition();
  StaticAlloc(100);
  StaticRestore(mark);
  EXPECT_EQ(StaticPosition(), mark);
}

TEST_F(StaticPool, PiecesAreAlignedForPointersAndDoubles) {
  uint8_t* a = StaticAlloc(3);
  uint8_t* b = StaticAlloc(1);
  // A 3-byte piece still advances the position by 8, so every piece starts on an 8-byte boundary.
  EXPECT_EQ(b - a, 8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
}

TEST_F(ConventionalMemory, DefSegPeekAndPoke) {
  conventionalMemory[dataBlockAddress] = 0x5A;
  conventionalMemory[0x41A] = 0x1E;  // the keyboard buffer's head byte
  // With second argument 0, offsets count from dataBlockAddress. With 1, the first argument is the
  // segment, so segment 0 with offset 1050 reads 0x41A.
  DefSegStatement(0, 0);
  EXPECT_EQ(Peek(0), 0x5A);
  DefSegStatement(0, 1);
  EXPECT_EQ(Peek(1050), 0x1E);
  // Only the low byte 0x34 of the value is stored.
  PokeStatement(1051, 0x1234);
  EXPECT_EQ(conventionalMemory[0x41B], 0x34);
  // Negative offsets from -65536 to -1 wrap to 0..65535.
  EXPECT_EQ(Peek(-65536), conventionalMemory[0]);
  EXPECT_EQ(Peek(-1), conventionalMemory[65535]);
  // -1 is taken as segment 65535, so the address is 65535 x 16 + 65535.
  DefSegStatement(-1, 1);  // segment 65535
  PokeStatement(65535, 7);
  EXPECT_EQ(conventionalMemory[65535 * 16 + 65535], 7);
  EXPECT_EQ(PendingError(), 0u);
}

struct RangeCase {
  int op;  // 0 DEF SEG, 1 PEEK, 2 POKE
  int32_t value;
};

TEST_F(ConventionalMemory, OutOfRangeSegmentsAndOffsetsAreOverflow) {
  // Every value here lies above 65535 or below -65536. Each case gives error 6 and leaves
  // defSegBase at the 0 set by DEF SEG 0 just before, and PEEK returns 0.
  const RangeCase cases[] = {{0, 65536},  {0, -65537}, {1, 65536},
                             {1, -65537}, {2, 65536},  {2, INT32_MIN}};
  for (const RangeCase& c : cases) {
    ClearError();
    DefSegStatement(0, 1);
    if (c.op == 0) DefSegStatement(c.value, 1);
    if (c.op == 1) {
      EXPECT_EQ(Peek(c.value), 0);
    }
    if (c.op == 2) PokeStatement(c.value, 1);
    EXPECT_EQ(PendingError(), 6u) << c.op << " " << c.value;
    EXPECT_EQ(defSegBase, 0u);
  }
  // While an error is pending nothing happens.
  conventionalMemory[100] = 0;
  PokeStatement(100, 9);
  DefSegStatement(80, 1);
  EXPECT_EQ(conventionalMemory[100], 0);
  EXPECT_EQ(defSegBase, 0u);
}

TEST_F(ConventionalMemory, DynamicAreaFillsFromTheTopDown) {
  // A zero-size request takes no space and returns the current top.
  EXPECT_EQ(ConventionalAlloc(0), dynamicAreaTop);
  const uint32_t a = ConventionalAlloc(16);
  // Sizes round up to a multiple of 16, and blocks are taken from the top downward: 16 stays 16,
  // 17 becomes 32 and 100 becomes 112.
  const uint32_t b = ConventionalAlloc(17);  // rounded to 32
  const uint32_t c = ConventionalAlloc(100);
  EXPECT_EQ(a, dynamicAreaTop - 16);
  EXPECT_EQ(b, a - 32);
  EXPECT_EQ(c, b - 112);
  ConventionalFree(b);
  // A 20-byte request rounds to 32 and exactly fills the 32-byte gap that b left.
  EXPECT_EQ(ConventionalAlloc(20), b);       // the gap is reused
  EXPECT_EQ(ConventionalAlloc(48), c - 48);  // too big for any gap: below the lowest block
  ConventionalFree(12345);                   // unknown addresses are ignored
  // dynamicAreaTop was returned only for the zero-size request, and freeing it does not disturb
  // the real blocks: a comes back for the next 16 bytes.
  ConventionalFree(dynamicAreaTop);
  ConventionalFree(a);
  EXPECT_EQ(ConventionalAlloc(16), a);
}

TEST_F(ConventionalMemory, ExhaustionIsCritical) {
  // EXPECT_EXIT runs each statement in a child process. A request above 65536 bytes, or nine
  // requests of 65536 bytes, ends the process with exit code 0.
  EXPECT_EXIT(ConventionalAlloc(65537), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        for (int i = 0; i < 9; ++i) ConventionalAlloc(65536);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ConventionalMemory, StartupClearsTheMemory) {
  conventionalMemory[0x41A] = 1;
  conventionalMemory[conventionalMemorySize - 1] = 1;
  DefSegStatement(0, 1);
  // Startup zeroes all of conventional memory and sets the DEF SEG base to dataBlockSegment x 16.
  StringStoreStartup();
  EXPECT_EQ(conventionalMemory[0x41A], 0);
  EXPECT_EQ(conventionalMemory[conventionalMemorySize - 1], 0);
  EXPECT_EQ(defSegBase, dataBlockSegment * 16);
}

}  // namespace
