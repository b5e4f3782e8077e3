// Static pool, memory locks, array descriptors and element access, routine entry and exit.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "values/values_internal.h"

namespace runtime {

// Bump-allocator state: StaticAlloc hands out 8-byte-rounded pieces of the current block, and
// blocks are freed only all together by ResetStaticStorage.
StaticPoolState staticPool;
// NewMemLock pre-increments this, so the first record handed out gets this value plus one; ids
// stay nonzero because FreeMemLock uses an id of 0 to mark a record as free.
uint64_t memLockIdCounter = 1073741823;

namespace {

// Raises the error, then ends the process at once with status 0 through std::_Exit, so no caller
// ever goes on with a null allocation.
[[noreturn]] void StorageExhausted(int32_t error) {
  RaiseError(error);
  std::_Exit(0);
}

// ---- Memory-lock records --------------------------------------------------------------------

constexpr uint32_t memLockBlockSize = 10000;

// Records come from calloc'd blocks of memLockBlockSize and are never freed one by one; released
// records sit on freeList and are handed out again before the current block is used.
struct MemLockState {
  MemLock* block = nullptr;      // current block of memLockBlockSize records
  uint32_t blockUsed = 0;        // records handed out from it
  MemLock** freeList = nullptr;  // released records
  uint32_t freeCount = 0;        // entries in freeList
  uint32_t freeCapacity = 0;     // capacity of freeList (1,000 at first, doubling)
};
MemLockState locks;

// ---- Arrays made by DIM, for the release of every array on RUN ------------------------------

struct ProgramArray {
  ArrayDescriptor* descriptor;  // the array
  uint32_t elementSize;         // bytes per element
};
// Holds every descriptor DIM returns, including the ones whose DIM failed, so that
// ReleaseProgramArrays can reach them all.
struct ArrayRegistry {
  ProgramArray* entries = nullptr;  // every array declared
  uint32_t count = 0;               // entries in use
  uint32_t capacity = 0;            // capacity of entries
};
ArrayRegistry registry;

void RegisterArray(ArrayDescriptor* a, uint32_t elementSize) {
  if (registry.count == registry.capacity) {
    // The capacity starts at 64 and doubles, so registering the 65th array grows the table to 128
    // entries.
    uint32_t capacity = registry.capacity ? registry.capacity * 2 : 64;
    void* grown = std::realloc(registry.entries, capacity * sizeof(ProgramArray));
    if (grown == nullptr) StorageExhausted(kStaticStorageExhausted);
    registry.entries = static_cast<ProgramArray*>(grown);
    registry.capacity = capacity;
  }
  registry.entries[registry.count++] = ProgramArray{a, elementSize};
}

// Where element access goes after a failed subscript: never element 0, never the zero area.
alignas(16) uint8_t scratchElement[256];
// Grows to the largest element size asked for so far and never shrinks.
uint8_t* largeScratch = nullptr;
uint32_t largeScratchSize = 0;

// The scratch is zeroed on each call, so a read after a failed subscript yields zero and a write
// lands in memory that the next failure wipes; elements of up to 256 bytes use the static buffer.
uint8_t* ZeroedScratch(uint32_t elementSize) {
  if (elementSize <= sizeof(scratchElement)) {
    std::memset(scratchElement, 0, elementSize);
    return scratchElement;
  }
  if (elementSize > largeScratchSize) {
    void* grown = std::realloc(largeScratch, elementSize);
    if (grown == nullptr) StorageExhausted(kStaticStorageExhausted);
    largeScratch = static_cast<uint8_t*>(grown);
    largeScratchSize = elementSize;
  }
  std::memset(largeScratch, 0, elementSize);
  return largeScratch;
}

// With count 0, ArrayElement's unsigned offset test fails for every subscript. With ArrayAllocated
// cleared, DimensionBlock refuses LBOUND and UBOUND and EraseArray does nothing.
void MarkReleased(ArrayDescriptor* a) {
  a->flags &= ~uintptr_t(ArrayAllocated);
  a->lowerBound = INT32_MAX;
  a->count = 0;
  a->stride = 0;
  a->data = SharedZeroArea();
}

// Descriptor and lock shared by both kinds of DIM; false (error 9, released array) when the
// bounds are reversed, error 7 when the data would not fit in memory.
bool NewDescriptor(ArrayDescriptor** out, int32_t lower, int32_t upper, uint32_t elementSize,
                   uint64_t* bytes) {
  // The descriptor lives in the static pool, and *out is set before the bounds check, so even a
  // failed DIM returns and registers a descriptor (in the released state).
  auto* a = reinterpret_cast<ArrayDescriptor*>(StaticAlloc(sizeof(ArrayDescriptor)));
  std::memset(a, 0, sizeof(*a));
  a->memLock = NewMemLock();
  a->memLock->kind = 4;
  *out = a;
  // The count is computed in 64 bits: bounds of -2147483648 TO 2147483647 give 2^32 without
  // overflow. Reversed bounds such as 5 TO 3 give -1 and error 9. 1000 elements of 8 bytes give
  // 8000 bytes, well under the 0x7fffffff cap.
  const int64_t count = int64_t(upper) + 1 - lower;
  *bytes = uint64_t(count) * elementSize;
  if (count <= 0 || *bytes > 0x7fffffffu) {
    RaiseError(count <= 0 ? kSubscriptOutOfRange : kOutOfMemory);
    MarkReleased(a);
    return false;
  }
  a->lowerBound = lower;
  a->count = static_cast<uintptr_t>(count);
  a->stride = 1;
  return true;
}

}  // namespace

// ================================================================================================
// Static pool
// ================================================================================================

uint8_t* StaticAlloc(size_t bytes) {
  StaticPoolState& p = staticPool;
  // Rounds up to a multiple of 8, so a 13-byte request takes 16 bytes.
  const size_t n = (bytes + 7) & ~size_t(7);
  if (p.blockStart != nullptr) {
    uint8_t* old = p.position;
    if (reinterpret_cast<uintptr_t>(old) + n < reinterpret_cast<uintptr_t>(p.limit)) {
      p.position = old + n;
      return old;
    }
  }
  // A new block; the old one stays allocated so that everything in it stays valid.
  const size_t size = p.blockStart != nullptr ? n + 2 * p.lastBlockSize : p.lastBlockSize + n;
  auto* block = static_cast<uint8_t*>(std::malloc(size));
  if (block == nullptr) StorageExhausted(kStaticStorageExhausted);
  if (p.blockCount == p.blocksCapacity) {
    uint32_t capacity = p.blocksCapacity ? p.blocksCapacity * 2 : 16;
    void* grown = std::realloc(p.blocks, capacity * sizeof(uint8_t*));
    if (grown == nullptr) StorageExhausted(kStaticStorageExhausted);
    p.blocks = static_cast<uint8_t**>(grown);
    p.blocksCapacity = capacity;
  }
  // Every block is kept in the list so that ResetStaticStorage can free them all.
  p.blocks[p.blockCount++] = block;
  p.lastBlockSize = size;
  p.blockStart = block;
  p.position = block + n;
  p.limit = block + size;
  return block;
}

uint8_t* StaticPosition() {
  return staticPool.position;
}

// A mark inside the current block is restored exactly. A mark from an older block resets the
// position to the start of the current block, which empties the current block but leaves the older
// block's tail beyond the mark in use.
void StaticRestore(uint8_t* mark) {
  StaticPoolState& p = staticPool;
  auto m = reinterpret_cast<uintptr_t>(mark);
  if (m >= reinterpret_cast<uintptr_t>(p.blockStart) && m <= reinterpret_cast<uintptr_t>(p.limit)) {
    p.position = mark;
  } else {
    p.position = p.blockStart;
  }
}

// Start-up: the static pool starts again with one block of 1 MB and no arrays are known.
void ResetStaticStorage() {
  StaticPoolState& p = staticPool;
  // Freeing the blocks invalidates every pointer StaticAlloc ever returned, array descriptors
  // included, which is why the registry is emptied below rather than erased.
  for (uint32_t i = 0; i < p.blockCount; ++i) std::free(p.blocks[i]);
  std::free(p.blocks);
  p = StaticPoolState{};
  p.lastBlockSize = 1048576;
  auto* block = static_cast<uint8_t*>(std::malloc(p.lastBlockSize));
  if (block == nullptr) StorageExhausted(kStaticStorageExhausted);
  p.blocks = static_cast<uint8_t**>(std::malloc(16 * sizeof(uint8_t*)));
  if (p.blocks == nullptr) StorageExhausted(kStaticStorageExhausted);
  p.blocksCapacity = 16;
  p.blocks[p.blockCount++] = block;
  p.blockStart = block;
  p.position = block;
  p.limit = block + p.lastBlockSize;
  registry.count = 0;
}

// ================================================================================================
// Memory locks
// ================================================================================================

MemLock* NewMemLock() {
  MemLock* r;
  // Released records are reused last-in first-out before any fresh block record is used.
  if (locks.freeCount != 0) {
    r = locks.freeList[--locks.freeCount];
  } else {
    // When a block is used up, a new one replaces it; the old block is not freed, so records
    // already handed out stay valid.
    if (locks.block == nullptr || locks.blockUsed == memLockBlockSize) {
      // A block that cannot be allocated is not reported as such; it ends the program as
      // static storage exhaustion does.
      locks.block = static_cast<MemLock*>(std::calloc(memLockBlockSize, sizeof(MemLock)));
      if (locks.block == nullptr) StorageExhausted(kStaticStorageExhausted);
      locks.blockUsed = 0;
    }
    r = &locks.block[locks.blockUsed++];
  }
  // Each hand-out, reused or fresh, gets a new id from the rising counter.
  r->id = ++memLockIdCounter;
  r->kind = 0;
  r->pointer = nullptr;
  return r;
}

void FreeMemLock(MemLock* r) {
  if (r == nullptr || r->id == 0) return;  // released twice: the record is already free
  r->id = 0;
  // A kind-1 record owns a malloc'd pointer, and the pointer is freed with the record.
  if (r->kind == 1) {
    std::free(r->pointer);
    r->pointer = nullptr;
  }
  if (locks.freeCount == locks.freeCapacity) {
    uint32_t capacity = locks.freeCapacity ? locks.freeCapacity * 2 : 1000;
    void* grown = std::realloc(locks.freeList, capacity * sizeof(MemLock*));
    if (grown == nullptr) return;  // the record is simply not reused
    locks.freeList = static_cast<MemLock**>(grown);
    locks.freeCapacity = capacity;
  }
  locks.freeList[locks.freeCount++] = r;
}

// ================================================================================================
// Arrays
// ================================================================================================

int32_t CheckSubscript(int32_t offset, int32_t count) {
  // The single unsigned compare also rejects negative offsets: -1 becomes 4294967295, which is
  // never below count. After error 9 the result is 0.
  if (static_cast<uint32_t>(offset) < static_cast<uint32_t>(count)) return offset;
  RaiseError(kSubscriptOutOfRange);
  return 0;
}

ArrayDescriptor* DimStaticArray(int32_t lowerBound, int32_t upperBound, uint32_t elementSize) {
  ArrayDescriptor* a;
  uint64_t bytes;
  if (NewDescriptor(&a, lowerBound, upperBound, elementSize, &bytes)) {
    // NewDescriptor capped bytes at 0x7fffffff, so the size fits; the data is zeroed because the
    // pool block is not.
    a->data = StaticAlloc(bytes);
    std::memset(a->data, 0, bytes);
    a->flags = ArrayAllocated | ArrayStatic;
  }
  RegisterArray(a, elementSize);
  return a;
}

ArrayDescriptor* DimDynamicArray(int32_t lowerBound, int32_t upperBound, uint32_t elementSize,
                                 bool conventional) {
  ArrayDescriptor* a;
  uint64_t bytes;
  if (NewDescriptor(&a, lowerBound, upperBound, elementSize, &bytes)) {
    if (conventional) {
      // Conventional arrays keep a pointer into conventionalMemory; EraseArray recovers the offset
      // by subtracting the base.
      uint32_t address = ConventionalAlloc(static_cast<uint32_t>(bytes));
      a->data = conventionalMemory + address;
      std::memset(a->data, 0, bytes);
      a->flags = ArrayAllocated | ArrayConventional;
    } else {
      a->data = static_cast<uint8_t*>(std::calloc(bytes, 1));
      if (a->data == nullptr) {
        RaiseError(kOutOfMemory);
        MarkReleased(a);
      } else {
        a->flags = ArrayAllocated;
      }
    }
  }
  RegisterArray(a, elementSize);
  return a;
}

uint8_t* ArrayElement(ArrayDescriptor* a, long double subscript, uint32_t elementSize) {
  // The subscript minus the lower bound is taken in unsigned 32-bit arithmetic: with lower bound
  // -5, subscript -3 gives offset 2, while subscript -6 wraps to 4294967295 and fails the test
  // below.
  const uint32_t offset = static_cast<uint32_t>(SubscriptValue(subscript)) -
                          static_cast<uint32_t>(static_cast<int32_t>(a->lowerBound));
  // The byte offset is formed in 64 bits, so offset times element size cannot wrap.
  if (offset < static_cast<uint32_t>(a->count)) return a->data + uint64_t(offset) * elementSize;
  RaiseError(kSubscriptOutOfRange);
  return ZeroedScratch(elementSize);
}

namespace {
// The (lower bound, count) block of dimension d, or null after error 9.
const uintptr_t* DimensionBlock(const ArrayDescriptor* a, int32_t d, int32_t n) {
  if (d < 1 || d > n || (a->flags & ArrayAllocated) == 0) {
    RaiseError(kSubscriptOutOfRange);
    return nullptr;
  }
  // Dimension d of n sits at word 4*(n-d+1) of the descriptor. For n=2, dimension 1 is at word 8
  // and dimension 2 at word 4; the block's first two words are the lower bound and the count.
  return reinterpret_cast<const uintptr_t*>(a) + 4 * (n - d + 1);
}
}  // namespace

int32_t Lbound(const ArrayDescriptor* a, int32_t dimension, int32_t dimensions) {
  const uintptr_t* block = DimensionBlock(a, dimension, dimensions);
  return block ? static_cast<int32_t>(block[0]) : 0;
}

int32_t Ubound(const ArrayDescriptor* a, int32_t dimension, int32_t dimensions) {
  const uintptr_t* block = DimensionBlock(a, dimension, dimensions);
  if (block == nullptr) return 0;
  // Lower bound plus count minus one is formed in 64 bits: lower bound 1 and count 10 give 10.
  return static_cast<int32_t>(int64_t(static_cast<int32_t>(block[0])) + int64_t(block[1]) - 1);
}

void EraseArray(ArrayDescriptor* a, uint32_t elementSize) {
  if ((a->flags & ArrayAllocated) == 0) return;
  // Static arrays are only zeroed and stay allocated, since their data belongs to the static pool.
  if (a->flags & ArrayStatic) {
    std::memset(a->data, 0, uint64_t(a->count) * elementSize);
    return;
  }
  if (a->flags & ArrayConventional) {
    ConventionalFree(static_cast<uint32_t>(a->data - conventionalMemory));
  } else {
    std::free(a->data);
  }
  // Dynamic and conventional arrays go back to the released state, so a later access raises error
  // 9 until they are dimensioned again.
  MarkReleased(a);
}

void ReleaseProgramArrays() {
  // Arrays already released are passed over by EraseArray's ArrayAllocated test.
  for (uint32_t i = 0; i < registry.count; ++i) {
    EraseArray(registry.entries[i].descriptor, registry.entries[i].elementSize);
  }
}

// ================================================================================================
// Routine entry and exit
// ================================================================================================

void EnterRoutine(RoutineFrame* frame) {
  // The marks saved here are what ExitRoutine rolls the static pool and the string descriptor
  // bottom back to.
  frame->temporaryMark = TemporaryMark();
  frame->staticPosition = StaticPosition();
  frame->descriptorBottom = stringStore.descriptorBottom;
  frame->lock = NewMemLock();
  frame->lock->kind = 3;
}

void EnterMainRoutine(RoutineFrame* frame) {
  frame->temporaryMark = TemporaryMark();
  frame->staticPosition = StaticPosition();
  frame->descriptorBottom = stringStore.descriptorBottom;
  // A frame that already holds a lock keeps it, so entering the main routine again takes no new
  // record.
  if (frame->lock == nullptr) {
    frame->lock = NewMemLock();
    frame->lock->kind = 3;
  }
}

void ExitRoutine(RoutineFrame* frame) {
  // The lock is freed before the pool is rolled back; setting it to null leaves EnterMainRoutine
  // free to take a new one.
  FreeMemLock(frame->lock);
  frame->lock = nullptr;
  StaticRestore(frame->staticPosition);
  stringStore.descriptorBottom = frame->descriptorBottom;
}

}  // namespace runtime
