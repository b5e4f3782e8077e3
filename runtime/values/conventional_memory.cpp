// Emulated conventional memory: the 1 MB byte array, its dynamic area, DEF SEG, PEEK and POKE.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "values/values_internal.h"

namespace runtime {

namespace {

// The memory itself lives in static storage so that it exists (zero-filled) before start-up.
alignas(64) uint8_t conventionalBytes[conventionalMemorySize];

// One allocated block of the dynamic area; the list runs from the highest address down.
struct ConventionalNode {
  uint32_t start;  // first address
  uint32_t end;    // one past the last address
  uint32_t size;   // end - start
  uint32_t index;  // the node's own index
  int32_t next;    // next lower block, or -1
};
constexpr uint32_t conventionalNodeLimit = 147136;  // indices 0..147,135

struct ConventionalAreaState {
  ConventionalNode nodes[conventionalNodeLimit];  // node storage by index
  uint32_t freeIndices[conventionalNodeLimit];    // released indices, reused first
  uint32_t freeIndexCount = 0;                    // entries in freeIndices
  uint32_t nextNewIndex = 0;                      // first never-used index
  int32_t head = -1;                              // highest block, or -1 when the list is empty
};
ConventionalAreaState area;

[[noreturn]] void AreaExhausted(int32_t error) {
  RaiseError(error);
  std::_Exit(0);
}

// Maps a DEF SEG segment or a PEEK/POKE offset (-65,536..65,535) to 0..65,535; false when
// out of range.
inline bool SixteenBits(int32_t value, uint32_t* result) {
  if (value < -65536 || value > 65535) return false;
  *result = static_cast<uint32_t>(value) & 0xffffu;
  return true;
}

}  // namespace

uint8_t* conventionalMemory = conventionalBytes;
uint32_t defSegBase = dataBlockSegment * 16;

uint8_t* SharedZeroArea() {
  return conventionalMemory + dataBlockAddress + sharedZeroOffset;
}

// Start-up: zero the memory, empty the dynamic area, DEF SEG back to the data block.
void ResetConventionalMemory() {
  std::memset(conventionalMemory, 0, conventionalMemorySize);
  area.freeIndexCount = 0;
  area.nextNewIndex = 0;
  area.head = -1;
  defSegBase = dataBlockSegment * 16;
}

uint32_t ConventionalAlloc(uint32_t bytes) {
  if (bytes > 65536) AreaExhausted(kConventionalBlockTooLarge);
  if (bytes == 0) return dynamicAreaTop;
  const uint32_t n = (bytes + 15) & ~15u;
  uint32_t top = dynamicAreaTop;
  int32_t above = -1;
  int32_t node = area.head;
  while (node != -1) {
    if (top - area.nodes[node].end >= n) break;
    top = area.nodes[node].start;
    above = node;
    node = area.nodes[node].next;
  }
  if (node == -1 && top - dynamicAreaBottom < n) AreaExhausted(kConventionalAreaFull);
  uint32_t index;
  if (area.freeIndexCount != 0) {
    index = area.freeIndices[--area.freeIndexCount];
  } else {
    if (area.nextNewIndex >= conventionalNodeLimit) AreaExhausted(kConventionalNodesExhausted);
    index = area.nextNewIndex++;
  }
  ConventionalNode& fresh = area.nodes[index];
  fresh.start = top - n;
  fresh.end = top;
  fresh.size = n;
  fresh.index = index;
  fresh.next = node;
  if (above == -1) {
    area.head = static_cast<int32_t>(index);
  } else {
    area.nodes[above].next = static_cast<int32_t>(index);
  }
  return fresh.start;
}

void ConventionalFree(uint32_t address) {
  if (address == 0 || address == dynamicAreaTop || area.head == -1) return;
  int32_t above = -1;
  for (int32_t node = area.head; node != -1; node = area.nodes[node].next) {
    if (area.nodes[node].start == address) {
      if (above == -1) {
        area.head = area.nodes[node].next;
      } else {
        area.nodes[above].next = area.nodes[node].next;
      }
      area.freeIndices[area.freeIndexCount++] = static_cast<uint32_t>(node);
      return;
    }
    above = node;
  }
}

void DefSegStatement(int32_t segment, int32_t passed) {
  if (ErrorPending()) return;
  if ((passed & 1) == 0) {
    defSegBase = dataBlockSegment * 16;
    return;
  }
  uint32_t s;
  if (!SixteenBits(segment, &s)) {
    RaiseError(kOverflow);
    return;
  }
  defSegBase = s * 16;
}

int32_t Peek(int32_t offset) {
  if (ErrorPending()) return 0;
  uint32_t o;
  if (!SixteenBits(offset, &o)) {
    RaiseError(kOverflow);
    return 0;
  }
  // The BIOS data area is written by other threads: read the byte as one atomic access.
  return std::atomic_ref<uint8_t>(conventionalMemory[defSegBase + o])
      .load(std::memory_order_relaxed);
}

void PokeStatement(int32_t offset, int32_t value) {
  if (ErrorPending()) return;
  uint32_t o;
  if (!SixteenBits(offset, &o)) {
    RaiseError(kOverflow);
    return;
  }
  std::atomic_ref<uint8_t>(conventionalMemory[defSegBase + o])
      .store(static_cast<uint8_t>(value), std::memory_order_relaxed);
}

}  // namespace runtime
