// Values: BASIC strings and their store, number text (STR$ and VAL), conversions to integers,
// arrays, the static pool, memory locks and the emulated conventional memory.
//
// How the pieces meet:
// - string_store.cpp keeps every BasicString: records come from pooled blocks and a free stack,
//   heap text is appended to one growing text heap, conventional text lives in the 64 KB data
//   block inside conventionalMemory. Temporaries are listed so that the code after every
//   statement can release them back to the routine's temporary mark.
// - number_text.cpp turns numbers into their STR$ text; val.cpp parses VAL text.
// - conversions.cpp rounds floating-point values to integers (subscripts, integer arguments).
// - arrays.cpp holds the static pool, array descriptors, memory locks and routine entry/exit.
// - conventional_memory.cpp holds the emulated 1 MB memory, its dynamic area, DEF SEG, PEEK, POKE.
// - string_functions.h: the string functions (string_functions.cpp), HEX$/OCT$, the MK/CV
//   family and MBF (byte_images.cpp); numeric_functions.h: LOG, EXP, RND, TIMER and the waits.
//
// Threads: the string store, the static pool, arrays and memory locks are single-threaded and
// have no lock; only the program thread uses them (the display thread must build any text it
// needs without the store). conventionalMemory is shared: the BIOS data area is written by the
// display thread (keyboard) and the frame thread (tick count); every access to bytes another
// thread may touch goes through std::atomic_ref<uint8_t> (PEEK and POKE do so, relaxed).
//
// Invariants of the string store (checked by StringStoreCheck):
// - the heap list and the conventional list are in text-address order; holes are null;
// - every listed string's listIndex is its slot; every temporary's temporaryIndex is its slot;
// - heap text lies inside [heap start, heap start + next-free offset); conventional text inside
//   [data block + 256, data block + text top); text top <= descriptor bottom;
// - non-temporary conventional strings (and fixed strings inside the data block) keep their
//   4-byte descriptor record (length, text offset) current.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runtime {

// ================================================================================================
// Strings
// ================================================================================================

// The BASIC counted byte string. Any byte may occur; the text is not terminated.
struct BasicString {
  uint8_t* text;                   // first byte of the text
  int32_t length;                  // number of text bytes
  uint8_t inConventional;          // text lies in the data block of conventional memory
  uint8_t* blockDescriptor;        // 4-byte record (length, offset) in the data block, or null
  uint16_t blockDescriptorOffset;  // offset of that record from the data block start
  uint32_t listIndex;              // slot in the heap list, or in the conventional list
  uint8_t temporary;               // the string is a temporary
  uint32_t temporaryIndex;         // slot in the temporary list; 0 = not on the list
  uint8_t fixedLength;             // text is storage owned by someone else; length never changes
  uint8_t readOnly;                // constant text (a literal): never written, never released
  void* fieldBinding;              // FIELD binding record of the file layer, or null
};

// Start-up: clears the emulated conventional memory, resets DEF SEG and the conventional dynamic
// area, sets up the string store (descriptor pool, 1 MB text heap, lists, data block with its
// shared zero area), creates EmptyString and SpaceString and the static pool's first block.
// Calling it again (tests) throws the whole previous store away.
void StringStoreStartup();

// New heap string of that length (content unspecified), 32 spare bytes reserved behind it.
// (The common case is inline, below; NewStringGeneral does everything.)
[[gnu::always_inline]] inline BasicString* NewString(uint32_t length, bool temporary);
BasicString* NewStringGeneral(uint32_t length, bool temporary);
// Read-only temporary over constant text (not copied): up to the first zero byte, or `length`
// bytes. A null text gives length 0.
BasicString* NewLiteralString(const char* text);
BasicString* NewLiteralString(const char* text, int32_t length);
// New string whose text lies in the data block of conventional memory.
BasicString* NewConventionalString(uint32_t length, bool temporary);
// Fixed-length string over storage given by the caller (record field, array element).
BasicString* NewFixedString(uint8_t* address, int32_t length, bool temporary);
// Convenience: a new heap string holding a copy of `length` bytes.
BasicString* NewStringCopy(const void* bytes, int32_t length, bool temporary);
// Registers s on the temporary list (a string FUNCTION's result); returns s.
BasicString* MakeTemporary(BasicString* s);
// destination = source; releases a temporary source (or takes over its text). Returns destination.
BasicString* AssignString(BasicString* destination, BasicString* source);
// left + right: a new temporary, or one operand itself when the other is empty.
BasicString* ConcatStrings(BasicString* left, BasicString* right);
// Releases the string record (and its text, when the store owns it). (The common case is
// inline, below; FreeStringGeneral does everything.)
[[gnu::always_inline]] inline void FreeString(BasicString* s);
void FreeStringGeneral(BasicString* s);

// The temporary list's next index; read once on routine entry.
uint32_t TemporaryMark();
// Releases every temporary created since the mark.
void CleanupTemporaries(uint32_t mark);
// The same, passing a computed value through unchanged (functions returning a value).
template <typename T>
inline T CleanupTemporaries(uint32_t mark, T value) {
  CleanupTemporaries(mark);
  return value;
}

// Comparisons as unsigned bytes; BASIC truth values (-1 true, 0 false). Never release.
int32_t StringsEqual(const BasicString* left, const BasicString* right);
int32_t StringsDiffer(const BasicString* left, const BasicString* right);
int32_t StringLess(const BasicString* left, const BasicString* right);
int32_t StringGreater(const BasicString* left, const BasicString* right);
int32_t StringLessOrEqual(const BasicString* left, const BasicString* right);
int32_t StringGreaterOrEqual(const BasicString* left, const BasicString* right);
int32_t StringLength(const BasicString* s);

// Runtime constants, created by StringStoreStartup (non-temporary conventional strings).
extern BasicString* EmptyString;  // length 0
extern BasicString* SpaceString;  // one space

// ================================================================================================
// Number text
// ================================================================================================

// STR$: each returns a new temporary.
BasicString* StrSingle(float v);
BasicString* StrDouble(double v);
BasicString* StrExtended(long double v);  // through DOUBLE
BasicString* StrInteger(int16_t v);       // also the signed 8-bit type
BasicString* StrLong(int32_t v);
BasicString* StrInteger64(int64_t v);
BasicString* StrUnsigned(uint64_t v);  // every unsigned width: a space, then the digits

// VAL. Only reads its argument. Error 6 (and 0) for over-long &H / &O numbers.
double ValString(const BasicString* s);
long double ValExtended(const BasicString* s);
// ================================================================================================
// Conversions to integers (round to nearest, ties to even; the most negative value of the width
// for anything out of range or not a number)
// ================================================================================================

int32_t RoundSingleToLong(float v);
int32_t RoundDoubleToLong(double v);
int64_t RoundToInteger64(long double v);
// The low 32 bits of the 64-bit conversion: how a subscript expression becomes an integer.
int32_t SubscriptValue(long double v);
// FIX: truncation toward zero.
double FixDouble(double v);
long double FixExtended(long double v);

// ================================================================================================
// Static pool, memory locks, arrays, routine entry and exit
// ================================================================================================

// Bump allocation for variables, descriptors and array data; counts are rounded up to a
// multiple of 8 so every piece is aligned for pointers and doubles. Critical error 504.
uint8_t* StaticAlloc(size_t bytes);
// The current position (a mark for StaticRestore).
uint8_t* StaticPosition();
void StaticRestore(uint8_t* mark);

// Memory-lock record: ids are never given twice; a released record has id 0.
struct MemLock {
  uint64_t id;    // lock id (0 when released)
  int32_t kind;   // 3 = a routine's storage, 4 = an array; 1 = owns `pointer`
  void* pointer;  // freed with the lock when kind is 1
};
MemLock* NewMemLock();
void FreeMemLock(MemLock* lock);
// Array descriptor: pointer-sized words. One dimension uses exactly these nine words; an array
// of n dimensions has the four header words, then four words per dimension (last dimension
// first), then the memory-lock reference at word 4 + 4n.
struct ArrayDescriptor {
  uint8_t* data;        // word 0: first element (the shared zero area when released)
  uintptr_t reserved1;  // word 1
  uintptr_t flags;      // word 2: ArrayAllocated | ArrayStatic | ArrayConventional
  uintptr_t reserved3;  // word 3
  intptr_t lowerBound;  // word 4: lower bound (a signed 32-bit value)
  uintptr_t count;      // word 5: element count
  uintptr_t stride;     // word 6: stride in elements
  uintptr_t reserved7;  // word 7
  MemLock* memLock;     // word 8: the array's memory lock
};
static_assert(sizeof(ArrayDescriptor) == 9 * sizeof(void*));
enum : uintptr_t {
  ArrayAllocated = 1,     // storage allocated
  ArrayStatic = 2,        // static: ERASE clears it instead of releasing it
  ArrayConventional = 4,  // storage from the conventional-memory dynamic area
};

// The offset when 0 <= offset < count (unsigned comparison), else error 9 and 0.
int32_t CheckSubscript(int32_t offset, int32_t count);
// DIM of a static one-dimensional array: descriptor and zeroed data from the static pool,
// listed for ReleaseProgramArrays. upper < lower gives error 9 and a released array.
ArrayDescriptor* DimStaticArray(int32_t lowerBound, int32_t upperBound, uint32_t elementSize);
// A dynamic one-dimensional array (system allocator, or the conventional dynamic area).
ArrayDescriptor* DimDynamicArray(int32_t lowerBound, int32_t upperBound, uint32_t elementSize,
                                 bool conventional);
// Element address for a subscript expression: rounded, checked (error 9). After a failed check
// the address is a scratch element that reads as zero, so that the rest of the statement can
// neither change element 0 nor the shared zero area.
uint8_t* ArrayElement(ArrayDescriptor* array, long double subscript, uint32_t elementSize);
inline float* SingleElement(ArrayDescriptor* array, long double subscript) {
  return reinterpret_cast<float*>(ArrayElement(array, subscript, sizeof(float)));
}
// LBOUND / UBOUND of dimension d of an n-dimensional array (error 9 and 0 when d is outside
// 1..n or the array is not allocated).
int32_t Lbound(const ArrayDescriptor* array, int32_t dimension, int32_t dimensions);
int32_t Ubound(const ArrayDescriptor* array, int32_t dimension, int32_t dimensions);
// ERASE: a static array is zeroed; any other is released (bounds 2,147,483,647 / 0 / 0, data
// pointer to the shared zero area).
void EraseArray(ArrayDescriptor* array, uint32_t elementSize);
// ERASE of every array made by DimStaticArray / DimDynamicArray (RUN's ClearProgramData).
void ReleaseProgramArrays();

// What a translated routine remembers on entry and gives back on exit.
struct RoutineFrame {
  uint32_t temporaryMark = 0;         // temporary list's next index on entry
  uint8_t* staticPosition = nullptr;  // static pool position on entry
  uint32_t descriptorBottom = 0;      // data block descriptor bottom on entry
  MemLock* lock = nullptr;            // the routine's memory lock (kind 3)
};
// SUB/FUNCTION entry: remember mark, static position and descriptor bottom; new lock kind 3.
void EnterRoutine(RoutineFrame* frame);
// Main module entry: the same, but the lock is created only on the first entry.
void EnterMainRoutine(RoutineFrame* frame);
// Exit: free the lock, restore the static position and the descriptor bottom. The routine
// frees its local strings itself (and MakeTemporary's a string FUNCTION's result).
void ExitRoutine(RoutineFrame* frame);

// ================================================================================================
// Emulated conventional memory
// ================================================================================================

inline constexpr uint32_t conventionalMemorySize = 1114099;  // segment 65535:65535 lies inside
inline constexpr uint32_t biosDataAddress = 0x400;           // BIOS data area 0x400..0x4FF
inline constexpr uint32_t dataBlockAddress = 1280;           // segment 80, 65,536 bytes
inline constexpr uint32_t dataBlockSize = 65536;
inline constexpr uint32_t dataBlockSegment = 80;
inline constexpr uint32_t dynamicAreaBottom = 66816;  // conventional dynamic area
inline constexpr uint32_t dynamicAreaTop = 655360;    // filled from the top down
inline constexpr uint32_t sharedZeroOffset = 65528;   // data block offset of the 8 zero bytes

// conventionalMemorySize zero-filled bytes (static storage: valid before start-up).
extern uint8_t* conventionalMemory;
// The shared zero area (8 bytes at the top of the data block).
uint8_t* SharedZeroArea();

// Dynamic area: returns an address (not a pointer); n = 0 gives 655,360 without allocating.
// Critical errors 505 (n above 65,536), 506 (area full), 507 (too many blocks).
uint32_t ConventionalAlloc(uint32_t bytes);
// Releases a block by its start address; unknown addresses, 0 and 655,360 are ignored.
void ConventionalFree(uint32_t address);

// DEF SEG [= segment]: passed bit 1 says a segment is given. Error 6 outside -65,536..65,535.
void DefSegStatement(int32_t segment, int32_t passed);
// PEEK / POKE: error 6 for an offset outside -65,536..65,535.
int32_t Peek(int32_t offset);
void PokeStatement(int32_t offset, int32_t value);
extern uint32_t defSegBase;  // current DEF SEG base address (program thread)

}  // namespace runtime

// The inline fast paths of NewString and FreeString (the store's state they need comes along).
#include "values/string_store_inline.h"
