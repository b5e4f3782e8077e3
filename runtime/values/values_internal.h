// Internals of the values subsystem that its files and its tests share: compaction and the
// store check, the pure number formatting and VAL, the static pool and memory-lock state, and
// the resets of start-up. Other layers use values.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "values/values.h"

namespace runtime {

// Packs the text heap (and grows it geometrically when it is more than half full) so that
// `required` + 32 bytes are free.
void CompactTextHeap(uint32_t required);
// Packs the data block; critical error 513 when `required` bytes still do not fit.
void CompactDataBlock(uint32_t required);

// Checks every store invariant listed at the top of this header. Returns null when all hold,
// else a short description of the first broken one. (For tests and debugging; walks all lists.)
const char* StringStoreCheck();

// Pure formatting (no store): write the STR$ text into out, return its length.
// Infinities give " INF" / "-INF"; not-a-number values give " NAN".
inline constexpr int32_t singleTextRoom = 16;
inline constexpr int32_t doubleTextRoom = 32;
int32_t FormatSingle(float v, char* out);       // out: singleTextRoom bytes
int32_t FormatDouble(double v, char* out);      // out: doubleTextRoom bytes
int32_t FormatInteger(int64_t v, char* out);    // out: 21 bytes
int32_t FormatUnsigned(uint64_t v, char* out);  // out: 21 bytes

// Pure VAL: the value and the error it would raise (0 or 6).
struct ValResult {
  long double value;  // the number read (0 on error)
  int32_t error;      // 0, or 6 for an over-long hexadecimal or octal number
};
ValResult ValText(const uint8_t* text, int32_t length);

struct StaticPoolState {
  uint8_t* blockStart = nullptr;   // current block
  uint8_t* position = nullptr;     // next free byte
  uint8_t* limit = nullptr;        // end of the current block
  size_t lastBlockSize = 1048576;  // size of the last block requested
  uint8_t** blocks = nullptr;      // every block ever allocated (freed on re-start-up)
  uint32_t blockCount = 0;         // entries in blocks
  uint32_t blocksCapacity = 0;     // capacity of blocks
};
extern StaticPoolState staticPool;

extern uint64_t memLockIdCounter;  // last id given; starts at 1,073,741,823

// Start-up resets of the conventional memory and of the static pool (StringStoreStartup
// calls them).
void ResetConventionalMemory();
void ResetStaticStorage();

}  // namespace runtime
