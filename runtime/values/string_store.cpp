// String store: descriptor pool, text heap, data-block text, the three lists and every string
// operation (program thread only; no lock).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "values/values_internal.h"

namespace runtime {

// The single state instance, shared by this file and the inline NewString and FreeString paths; st
// below is only an alias for it.
StringStoreState stringStore;
// Set by StringStoreStartup to a zero-length conventional string; FreeStringGeneral returns early
// for it, AssignString never writes it and MakeTemporary never registers it.
BasicString* EmptyString = nullptr;
// One-byte string holding a space, made at start-up and guarded exactly like EmptyString.
BasicString* SpaceString = nullptr;

namespace {

StringStoreState& st = stringStore;

// A store that cannot grow ends the program; RaiseError does not return for these numbers.
[[noreturn]] void StoreExhausted(int32_t error) {
  RaiseError(error);
  // Ends the process without running destructors or atexit handlers, which keeps the [[noreturn]]
  // promise even if RaiseError returns.
  std::_Exit(0);
}

template <typename T>
T* ResizeArray(T* array, uint64_t entries, int32_t error) {
  // A null array makes realloc allocate afresh, which StringStoreStartup uses for the free stack;
  // the byte count is formed in 64 bits.
  void* grown = std::realloc(array, entries * sizeof(T));
  if (grown == nullptr) StoreExhausted(error);
  return static_cast<T*>(grown);
}

inline bool IsHeapString(const BasicString* s) {
  // A heap string is a record with none of the three kind flags set; the temporary flag does not
  // change its kind.
  return !s->inConventional && !s->readOnly && !s->fixedLength;
}

// ---- Descriptor pool ------------------------------------------------------------------------

void NewDescriptorBlock() {
  // A block that cannot be allocated is reported like the free stack that cannot grow.
  auto* block = static_cast<BasicString*>(std::calloc(descriptorBlockSize, sizeof(BasicString)));
  if (block == nullptr) StoreExhausted(kFreeDescriptorsExhausted);
  // The block directory doubles from 16 entries; it only records blocks so that StringStoreStartup
  // can free them.
  if (st.descriptorBlockCount == st.descriptorBlocksCapacity) {
    st.descriptorBlocksCapacity =
        st.descriptorBlocksCapacity ? st.descriptorBlocksCapacity * 2 : 16;
    st.descriptorBlocks = ResizeArray(st.descriptorBlocks, st.descriptorBlocksCapacity, 508);
  }
  st.descriptorBlocks[st.descriptorBlockCount++] = block;
  // New records come only from the newest block; records of older blocks come back only through
  // the free stack.
  st.descriptorBlock = block;
  st.descriptorBlockUsed = 0;
  // The free stack can hold every record that exists, so a release never has to grow it.
  const uint64_t records = uint64_t(st.descriptorBlockCount) * descriptorBlockSize;
  if (st.freeDescriptorCapacity < records) {
    // Capacity doubles from its current size, or 65536, until it covers all records; e.g. two
    // blocks need 131072 entries, so 65536 becomes 131072.
    uint64_t capacity = st.freeDescriptorCapacity ? st.freeDescriptorCapacity : 65536;
    while (capacity < records) capacity *= 2;
    // Beyond 2^31 entries the uint32 capacity could not double again, so the store ends instead.
    if (capacity > 0x80000000u) StoreExhausted(kFreeDescriptorsExhausted);
    st.freeDescriptors = ResizeArray(st.freeDescriptors, capacity, 508);
    st.freeDescriptorCapacity = static_cast<uint32_t>(capacity);
  }
}

// A zero-filled record: from the free stack first, else from the current block.
inline BasicString* TakeRecord() {
  // A popped record still holds its earlier contents and is reset here; records from a block come
  // from calloc and are already zero.
  if (st.freeDescriptorCount != 0) {
    BasicString* s = st.freeDescriptors[--st.freeDescriptorCount];
    *s = BasicString{};
    return s;
  }
  if (st.descriptorBlock == nullptr || st.descriptorBlockUsed == descriptorBlockSize) {
    NewDescriptorBlock();
  }
  return &st.descriptorBlock[st.descriptorBlockUsed++];
}

inline void ReturnRecord(BasicString* s) {
  // NewDescriptorBlock keeps the capacity at least the record count, so this doubling is only a
  // fallback.
  if (st.freeDescriptorCount == st.freeDescriptorCapacity) {
    if (st.freeDescriptorCapacity >= 0x80000000u) StoreExhausted(kFreeDescriptorsExhausted);
    st.freeDescriptorCapacity *= 2;
    st.freeDescriptors = ResizeArray(st.freeDescriptors, st.freeDescriptorCapacity, 508);
  }
  st.freeDescriptors[st.freeDescriptorCount++] = s;
}

// ---- Lists ----------------------------------------------------------------------------------

// Re-packs a heap or conventional list; doubles it when it is still at least half full.
void GrowList(BasicString**& list, uint32_t& count, uint32_t& lastIndex, int32_t error) {
  uint32_t live = 0;
  for (uint32_t i = 0; i < count; ++i) {
    BasicString* s = list[i];
    if (s == nullptr) continue;
    // Live entries keep their relative order, so the list stays in address order; each moved
    // string's listIndex follows it to its new slot.
    list[live] = s;
    s->listIndex = live;
    ++live;
  }
  // Nulls the vacated tail, so every slot from count onward is empty, as CheckList expects.
  for (uint32_t i = live; i < count; ++i) list[i] = nullptr;
  count = live;
  // Packing is enough while live strings fill under half the list: e.g. with lastIndex 65535 and
  // 20000 live, 45536 more appends fit without growing.
  if (count < lastIndex / 2) return;
  if (lastIndex >= 0x7fffffffu) StoreExhausted(error);
  uint32_t old = lastIndex;
  lastIndex *= 2;
  // The list has lastIndex+1 slots: after doubling, 65535 becomes 131070, giving 131071 slots, and
  // the new slots from old+1 are nulled.
  list = ResizeArray(list, uint64_t(lastIndex) + 1, error);
  std::fill(list + old + 1, list + lastIndex + 1, nullptr);
}

inline void AppendHeap(BasicString* s) {
  // A count beyond lastIndex means every slot is used; appending at the end matches new text going
  // to heapNextFree, which keeps the list in address order.
  if (st.heapCount > st.heapLastIndex) GrowList(st.heapList, st.heapCount, st.heapLastIndex, 510);
  st.heapList[st.heapCount] = s;
  s->listIndex = st.heapCount++;
}

inline void AppendConventional(BasicString* s) {
  if (st.conventionalCount > st.conventionalLastIndex) {
    GrowList(st.conventionalList, st.conventionalCount, st.conventionalLastIndex, 509);
  }
  st.conventionalList[st.conventionalCount] = s;
  s->listIndex = st.conventionalCount++;
}

inline void RegisterTemporary(BasicString* s) {
  // The temporary list is only grown, never re-packed, because strings hold their temporaryIndex
  // and marks from TemporaryMark are plain indices.
  if (st.temporaryNext > st.temporaryLastIndex) {
    if (st.temporaryLastIndex >= 0x7fffffffu) StoreExhausted(kTemporaryListExhausted);
    uint32_t old = st.temporaryLastIndex;
    st.temporaryLastIndex *= 2;
    st.temporaryList = ResizeArray(st.temporaryList, uint64_t(st.temporaryLastIndex) + 1, 511);
    std::fill(st.temporaryList + old + 1, st.temporaryList + st.temporaryLastIndex + 1, nullptr);
  }
  st.temporaryList[st.temporaryNext] = s;
  // Slot 0 is never used, so a temporaryIndex of 0 means the string is not on the list, as
  // FreeStringGeneral and MakeTemporary test.
  s->temporaryIndex = st.temporaryNext++;
  s->temporary = 1;
}

// ---- Data-block descriptor records ----------------------------------------------------------

inline void WriteDescriptor(BasicString* s) {
  // Four bytes: length, then the text's offset in the data block, each as little-endian 16 bits;
  // e.g. length 5 at offset 0x0123 gives 05 00 23 01.
  uint16_t length = static_cast<uint16_t>(s->length);
  uint16_t offset = static_cast<uint16_t>(s->text - st.dataBlock);
  s->blockDescriptor[0] = static_cast<uint8_t>(length);
  s->blockDescriptor[1] = static_cast<uint8_t>(length >> 8);
  s->blockDescriptor[2] = static_cast<uint8_t>(offset);
  s->blockDescriptor[3] = static_cast<uint8_t>(offset >> 8);
}

void GiveDescriptor(BasicString* s, int32_t error) {
  // Records are carved downward toward textTop; in this file only start-up raises descriptorBottom
  // again, so each record keeps its four bytes.
  st.descriptorBottom -= 4;
  // The test follows the decrement, so a record may end exactly at textTop but never overlap text.
  if (st.descriptorBottom < st.textTop) StoreExhausted(error);
  s->blockDescriptor = st.dataBlock + st.descriptorBottom;
  s->blockDescriptorOffset = static_cast<uint16_t>(st.descriptorBottom);
  WriteDescriptor(s);
}

// ---- Growing a destination (assignment of a longer source) ----------------------------------

// Moves the destination's text to the top of its store and copies the source there.
void Relocate(BasicString* d, BasicString* s) {
  uint32_t n = static_cast<uint32_t>(s->length);
  if (d->inConventional) {
    // d's old slot becomes a hole before it is appended, so d is listed once; its old text is a
    // gap left for the next compaction.
    st.conventionalList[d->listIndex] = nullptr;
    // Compaction may move any listed conventional text, including the source's, so s->text is read
    // only afterward.
    if (uint64_t(st.textTop) + n > st.descriptorBottom) CompactDataBlock(n);
    AppendConventional(d);
    d->text = st.dataBlock + st.textTop;
    st.textTop += n;
  } else {
    st.heapList[d->listIndex] = nullptr;
    // CompactTextHeap may move or rebase every listed heap text, so the copy below uses the
    // updated s->text.
    if (st.heapNextFree + n > st.heapSize) CompactTextHeap(n);
    AppendHeap(d);
    d->text = st.heapStart + st.heapNextFree;
    st.heapNextFree += n;
  }
  d->length = static_cast<int32_t>(n);
  std::memcpy(d->text, s->text, n);
}

void GrowDestination(BasicString* d, BasicString* s) {
  const bool conventional = d->inConventional;
  BasicString** list = conventional ? st.conventionalList : st.heapList;
  uint32_t& count = conventional ? st.conventionalCount : st.heapCount;
  uint8_t* base = conventional ? st.dataBlock : st.heapStart;
  const uint64_t limit = conventional ? st.descriptorBottom : st.heapSize;
  // list, count, base and limit select the heap or the data block, so one routine grows either
  // kind in place or relocates it.
  const uint64_t n = static_cast<uint32_t>(s->length);
  const uint32_t index = d->listIndex;
  const uint64_t newEnd = uint64_t(d->text - base) + n;

  // d is not the newest entry: find the first live string above it; a temporary source there is
  // ignored, since it is freed after the assignment.
  if (index + 1 != count) {
    for (uint32_t i = index + 1; i < count; ++i) {
      BasicString* next = list[i];
      if (next == nullptr || (next == s && s->temporary)) continue;
      // Example: d at offset 100 growing to 40 bytes gives newEnd 140; a next string at 130 forces
      // relocation, one at 150 lets the text extend in place.
      if (newEnd > uint64_t(next->text - base)) {
        Relocate(d, s);
      } else {
        std::memmove(d->text, s->text, n);
        d->length = static_cast<int32_t>(n);
      }
      return;
    }
    // Only holes (and perhaps the temporary source) lie above: the destination may extend over
    // them. The list is shortened only when the text stays in place; a relocation must keep
    // the source listed so that compaction moves (and rebases) its text too.
    if (newEnd > limit) {
      Relocate(d, s);
      return;
    }
    // Dropping the trailing holes makes d the newest entry, so the store's top can be set to d's
    // new end below.
    count = index + 1;
  } else if (newEnd > limit) {
    Relocate(d, s);
    return;
  }
  // memmove, because the skipped temporary source may lie directly above d and overlap the growing
  // text.
  std::memmove(d->text, s->text, n);
  d->length = static_cast<int32_t>(n);
  if (conventional) {
    // The top is set to d's end; for heap text no spare bytes are kept behind it here.
    st.textTop = static_cast<uint32_t>(newEnd);
  } else {
    st.heapNextFree = newEnd;
  }
}

}  // namespace

// ================================================================================================
// Start-up
// ================================================================================================

void StringStoreStartup() {
  ResetConventionalMemory();

  // Start-up may run again: blocks, lists and the heap of an earlier run are freed before the
  // state takes its defaults.
  for (uint32_t i = 0; i < st.descriptorBlockCount; ++i) std::free(st.descriptorBlocks[i]);
  std::free(st.descriptorBlocks);
  std::free(st.freeDescriptors);
  std::free(st.heapStart);
  std::free(st.heapList);
  std::free(st.conventionalList);
  std::free(st.temporaryList);
  st = StringStoreState{};

  st.freeDescriptorCapacity = 65536;
  // The first free stack holds 65536 entries, which NewDescriptorBlock finds enough for its first
  // block of 65536 records.
  st.freeDescriptors = ResizeArray<BasicString*>(nullptr, st.freeDescriptorCapacity, 508);
  NewDescriptorBlock();
  st.heapLastIndex = 65535;
  // Each list starts with 65536 null slots, matching a lastIndex of 65535 and a count of 0.
  st.heapList = static_cast<BasicString**>(std::calloc(65536, sizeof(BasicString*)));
  st.conventionalLastIndex = 65535;
  st.conventionalList = static_cast<BasicString**>(std::calloc(65536, sizeof(BasicString*)));
  st.temporaryLastIndex = 65535;
  st.temporaryList = static_cast<BasicString**>(std::calloc(65536, sizeof(BasicString*)));
  if (st.heapList == nullptr) StoreExhausted(kHeapListExhausted);
  if (st.conventionalList == nullptr) StoreExhausted(kConventionalListExhausted);
  if (st.temporaryList == nullptr) StoreExhausted(kTemporaryListExhausted);
  st.heapSize = initialHeapSize;
  st.heapStart = static_cast<uint8_t*>(std::malloc(st.heapSize));
  if (st.heapStart == nullptr) StoreExhausted(kTextHeapExhausted);

  // The data block; its top 8 bytes are the shared zero area of released arrays.
  st.dataBlock = conventionalMemory + dataBlockAddress;
  // Conventional text starts at offset 256; CompactDataBlock and StringStoreCheck use the same
  // floor.
  st.textTop = 256;
  // Descriptor records grow down from just below the shared zero area, so they never write into
  // it.
  st.descriptorBottom = sharedZeroOffset;
  std::memset(st.dataBlock + sharedZeroOffset, 0, dataBlockSize - sharedZeroOffset);

  // Both constants are non-temporary conventional strings, so each gets a descriptor record; the
  // space byte is written after creation.
  EmptyString = NewConventionalString(0, false);
  SpaceString = NewConventionalString(1, false);
  SpaceString->text[0] = ' ';

  ResetStaticStorage();
}

// ================================================================================================
// Creating strings
// ================================================================================================

BasicString* NewStringGeneral(uint32_t length, bool temporary) {
  if (length > 0x7fffffffu)
    StoreExhausted(kTextHeapExhausted);  // a length must fit its signed 32-bit field
  // Compaction is asked for the length plus the spare bytes, exactly what is consumed below.
  if (st.heapNextFree + length + heapSpareBytes > st.heapSize) {
    CompactTextHeap(length + heapSpareBytes);
  }
  BasicString* s = TakeRecord();
  s->length = static_cast<int32_t>(length);
  s->text = st.heapStart + st.heapNextFree;
  // Each heap string is followed by heapSpareBytes of room; e.g. a 10-byte string at offset 0
  // moves heapNextFree to 42.
  st.heapNextFree += uint64_t(length) + heapSpareBytes;
  AppendHeap(s);
  if (temporary) RegisterTemporary(s);
  return s;
}

BasicString* NewLiteralString(const char* text) {
  // A null pointer gives a zero-length string.
  return NewLiteralString(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

BasicString* NewLiteralString(const char* text, int32_t length) {
  BasicString* s = TakeRecord();
  // The string points at the caller's text; readOnly keeps AssignString from writing it and makes
  // FreeStringGeneral return only the record.
  s->text = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
  s->length = (text == nullptr || length < 0) ? 0 : length;
  s->readOnly = 1;
  // Literal strings are always temporary, so a consuming operation or CleanupTemporaries releases
  // their record.
  RegisterTemporary(s);
  return s;
}

BasicString* NewConventionalString(uint32_t length, bool temporary) {
  // Compaction runs before the text is placed and ends the program if the block is still too
  // small.
  if (uint64_t(st.textTop) + length > st.descriptorBottom) CompactDataBlock(length);
  BasicString* s = TakeRecord();
  s->length = static_cast<int32_t>(length);
  s->text = st.dataBlock + st.textTop;
  st.textTop += length;
  s->inConventional = 1;
  AppendConventional(s);
  // Only non-temporary conventional strings get a data-block record; StringStoreCheck requires it
  // only of them.
  if (temporary) {
    RegisterTemporary(s);
  } else {
    GiveDescriptor(s, kStringRecordNoRoom);
  }
  return s;
}

BasicString* NewFixedString(uint8_t* address, int32_t length, bool temporary) {
  BasicString* s = TakeRecord();
  s->length = length < 0 ? 0 : length;
  s->text = address;
  s->fixedLength = 1;
  if (temporary) {
    RegisterTemporary(s);
  } else {
    auto a = reinterpret_cast<uintptr_t>(address);
    auto block = reinterpret_cast<uintptr_t>(st.dataBlock);
    // Only fixed strings whose text lies inside the data block get a record there; the others have
    // none.
    if (a > block && a < block + dataBlockSize) GiveDescriptor(s, kFixedRecordNoRoom);
  }
  return s;
}

BasicString* NewStringCopy(const void* bytes, int32_t length, bool temporary) {
  if (length < 0) length = 0;
  // The bytes may lie in the text heap, which NewString may move: keep them as an offset.
  auto p = reinterpret_cast<uintptr_t>(bytes);
  auto heap = reinterpret_cast<uintptr_t>(st.heapStart);
  const bool inHeap = p >= heap && p < heap + st.heapSize;
  const uint64_t offset = p - heap;
  BasicString* s = NewString(static_cast<uint32_t>(length), temporary);
  // The source is re-derived from the possibly new heapStart at the same offset.
  const void* from = inHeap ? static_cast<const void*>(st.heapStart + offset) : bytes;
  if (length != 0) std::memcpy(s->text, from, static_cast<size_t>(length));
  return s;
}

BasicString* MakeTemporary(BasicString* s) {
  // Strings already on the temporary list and the two constants are left alone, so marking twice
  // registers once.
  if (s != nullptr && s->temporaryIndex == 0 && s != EmptyString && s != SpaceString) {
    RegisterTemporary(s);
  }
  return s;
}

// ================================================================================================
// Assignment, concatenation, release
// ================================================================================================

BasicString* AssignString(BasicString* d, BasicString* s) {
  // Without this return a temporary source would be freed while it is also the destination.
  if (d == s) return d;
  if (d->fixedLength) {
    // Fixed strings keep their length: a longer source is cut and a shorter one space-padded, e.g.
    // "AB" into 5 bytes gives "AB   ".
    int32_t n = std::min(d->length, s->length);
    if (n > 0) std::memmove(d->text, s->text, static_cast<size_t>(n));
    if (d->length > n) std::memset(d->text + n, ' ', static_cast<size_t>(d->length - n));
  } else if (d->readOnly || d == EmptyString || d == SpaceString) {
    // Constant text is never written.
  } else if (s->temporary && !s->fixedLength && !s->readOnly &&
             ((IsHeapString(s) && IsHeapString(d)) || (s->inConventional && d->inConventional))) {
    // Takeover: the destination adopts the temporary's text and its list slot.
    BasicString** list = d->inConventional ? st.conventionalList : st.heapList;
    // d's old slot becomes a hole and d takes s's slot, so list order still follows text address.
    list[d->listIndex] = nullptr;
    list[s->listIndex] = d;
    d->listIndex = s->listIndex;
    // temporaryNext drops only when s was the newest temporary; otherwise a hole remains, which
    // CleanupTemporaries skips.
    st.temporaryList[s->temporaryIndex] = nullptr;
    if (s->temporaryIndex == st.temporaryNext - 1) --st.temporaryNext;
    d->text = s->text;
    d->length = s->length;
    // Only the record of s is returned; FreeString must not run, because its text now belongs to
    // d.
    ReturnRecord(s);
    if (d->blockDescriptor) WriteDescriptor(d);
    return d;
  } else if (s->length <= d->length) {
    // Same or shorter text stays in place; bytes past the new length become unused room until
    // compaction.
    if (s->length > 0) std::memmove(d->text, s->text, static_cast<size_t>(s->length));
    d->length = s->length;
  } else {
    GrowDestination(d, s);
  }
  // A temporary source is consumed by the assignment.
  if (s->temporary) FreeString(s);
  // The data-block record is rewritten after the text or length may have changed, so it stays
  // current.
  if (d->blockDescriptor) WriteDescriptor(d);
  return d;
}

BasicString* ConcatStrings(BasicString* left, BasicString* right) {
  // An empty operand returns the other one itself, uncopied and unfreed, so the result need not be
  // temporary.
  if (right->length == 0) return left;
  if (left->length == 0) return right;
  const uint32_t leftLength = static_cast<uint32_t>(left->length);
  const uint64_t total = uint64_t(leftLength) + static_cast<uint32_t>(right->length);
  // Totals above the signed limit pass 0xffffffff, which NewString hands to NewStringGeneral,
  // ending the program.
  BasicString* joined = NewString(total > 0x7fffffffu ? 0xffffffffu : uint32_t(total), true);
  std::memcpy(joined->text, left->text, leftLength);
  std::memcpy(joined->text + leftLength, right->text, static_cast<uint32_t>(right->length));
  // Operands are freed only after both copies are made.
  if (left->temporary) FreeString(left);
  if (right->temporary) FreeString(right);
  return joined;
}

void FreeStringGeneral(BasicString* s) {
  if (s == nullptr || s == EmptyString || s == SpaceString) return;
  // No file layer binds strings in this program; a binding record is simply dropped.
  s->fieldBinding = nullptr;
  // Trailing holes are trimmed from the temporary list, never below 1, since slot 0 is unused.
  if (s->temporaryIndex != 0) {
    st.temporaryList[s->temporaryIndex] = nullptr;
    while (st.temporaryNext > 1 && st.temporaryList[st.temporaryNext - 1] == nullptr) {
      --st.temporaryNext;
    }
  }
  // Fixed and literal strings own no store text, so only their record is returned.
  if (s->fixedLength || s->readOnly) {
    ReturnRecord(s);
    return;
  }
  if (s->inConventional) {
    st.conventionalList[s->listIndex] = nullptr;
    // The count drops only for the newest slot; textTop does not move, and the room comes back
    // only through CompactDataBlock.
    if (s->listIndex + 1 == st.conventionalCount) --st.conventionalCount;
  } else {
    st.heapList[s->listIndex] = nullptr;
    while (st.heapCount != 0 && st.heapList[st.heapCount - 1] == nullptr) --st.heapCount;
    if (st.heapCount == 0) {
      st.heapNextFree = 0;
    } else {
      const BasicString* last = st.heapList[st.heapCount - 1];
      uint64_t end = uint64_t(last->text - st.heapStart) + uint32_t(last->length) + heapSpareBytes;
      st.heapNextFree = std::min(end, st.heapSize);
    }
  }
  ReturnRecord(s);
}

uint32_t TemporaryMark() {
  // A later CleanupTemporaries with this mark frees everything registered since.
  return st.temporaryNext;
}

void CleanupTemporaries(uint32_t mark) {
  // Walks down from the newest slot, skipping holes; FreeString may lower temporaryNext further
  // past holes, which the loop condition tolerates.
  while (st.temporaryNext > mark) {
    --st.temporaryNext;
    BasicString* s = st.temporaryList[st.temporaryNext];
    if (s != nullptr) FreeString(s);
  }
}

// ================================================================================================
// Compaction
// ================================================================================================

void CompactTextHeap(uint32_t required) {
  if (st.heapCount != 0) {
    uint64_t destination = 0;
    for (uint32_t i = 0; i < st.heapCount; ++i) {
      BasicString* s = st.heapList[i];
      if (s == nullptr) continue;
      uint64_t offset = uint64_t(s->text - st.heapStart);
      // Text within 32 bytes of its packed place is not worth moving.
      if (offset > destination + heapSpareBytes) {
        std::memmove(st.heapStart + destination, s->text, static_cast<uint32_t>(s->length));
        s->text = st.heapStart + destination;
        offset = destination;
      }
      // destination follows each string's actual end, so text left in place sets the packing
      // point; e.g. packed end 100 and a string at 120 of length 8 stays, and destination becomes
      // 128.
      destination = offset + static_cast<uint32_t>(s->length);
    }
    // After compaction no spare bytes follow the last text.
    st.heapNextFree = destination;
  } else {
    st.heapNextFree = 0;
  }
  // The heap grows when twice the packed text plus the request reaches its size: e.g. 400000
  // packed and 300000 required in a 1048576-byte heap gives a new size of 2397152.
  if (st.heapNextFree * 2 + required + heapSpareBytes >= st.heapSize) {
    const uint64_t size = required + 2 * st.heapSize;
    // A new buffer rather than realloc keeps the old base available while every listed text is
    // rebased from it.
    auto* grown = static_cast<uint8_t*>(std::malloc(size));
    if (grown == nullptr) StoreExhausted(kTextHeapExhausted);
    // Only the packed bytes below heapNextFree are copied.
    std::memcpy(grown, st.heapStart, st.heapNextFree);
    for (uint32_t i = 0; i < st.heapCount; ++i) {
      BasicString* s = st.heapList[i];
      if (s != nullptr) s->text = grown + (s->text - st.heapStart);
    }
    std::free(st.heapStart);
    st.heapStart = grown;
    st.heapSize = size;
  }
}

void CompactDataBlock(uint32_t required) {
  // Every live string is packed down from offset 256 and its record rewritten; the block never
  // grows, so a request that still does not fit ends the program.
  uint32_t top = 256;
  for (uint32_t i = 0; i < st.conventionalCount; ++i) {
    BasicString* s = st.conventionalList[i];
    if (s == nullptr) continue;
    uint8_t* destination = st.dataBlock + top;
    if (s->text != destination) {
      std::memmove(destination, s->text, static_cast<uint32_t>(s->length));
      s->text = destination;
      if (s->blockDescriptor) WriteDescriptor(s);
    }
    top += static_cast<uint32_t>(s->length);
  }
  st.textTop = top;
  if (uint64_t(st.textTop) + required > st.descriptorBottom) StoreExhausted(kDataBlockFull);
}

// ================================================================================================
// Comparisons
// ================================================================================================

namespace {
// <0, 0, >0 as unsigned bytes, the shorter string first when the common part is equal.
int CompareStrings(const BasicString* a, const BasicString* b) {
  const int32_t common = std::min(a->length, b->length);
  if (common > 0) {
    int c = std::memcmp(a->text, b->text, static_cast<size_t>(common));
    if (c != 0) return c;
  }
  // Equal common parts order by length, e.g. "AB" before "ABC".
  return (a->length > b->length) - (a->length < b->length);
}
inline int32_t Truth(bool b) {
  // True is -1, all bits set, so ~ of a result gives its negation.
  return b ? -1 : 0;
}
}  // namespace

int32_t StringsEqual(const BasicString* a, const BasicString* b) {
  if (a->length != b->length) return 0;
  return Truth(a->length == 0 ||
               std::memcmp(a->text, b->text, static_cast<size_t>(a->length)) == 0);
}
int32_t StringsDiffer(const BasicString* a, const BasicString* b) {
  // ~(-1) is 0 and ~0 is -1, so the result is the opposite truth value.
  return ~StringsEqual(a, b);
}
int32_t StringLess(const BasicString* a, const BasicString* b) {
  return Truth(CompareStrings(a, b) < 0);
}
int32_t StringGreaterOrEqual(const BasicString* a, const BasicString* b) {
  return ~StringLess(a, b);
}
int32_t StringGreater(const BasicString* a, const BasicString* b) {
  return Truth(CompareStrings(a, b) > 0);
}
int32_t StringLessOrEqual(const BasicString* a, const BasicString* b) {
  return ~StringGreater(a, b);
}
int32_t StringLength(const BasicString* s) {
  return s->length;
}

// ================================================================================================
// Invariant check
// ================================================================================================

namespace {
const char* CheckList(BasicString** list, uint32_t count, uint32_t lastIndex, bool conventional) {
  const uint8_t* previousEnd = nullptr;
  // Slots just beyond the count must be empty; further ones are never touched.
  const uint32_t end = std::min(lastIndex, count + 64);
  for (uint32_t i = 0; i <= end; ++i) {
    const BasicString* s = list[i];
    if (s == nullptr) continue;
    if (i >= count) return "live string beyond the list count";
    if (s->listIndex != i) return "listIndex does not match the slot";
    if (s->length < 0) return "negative length";
    if (conventional) {
      if (!s->inConventional || s->readOnly || s->fixedLength)
        return "wrong kind in conventional list";
      if (s->text < st.dataBlock + 256 || s->text + s->length > st.dataBlock + st.textTop) {
        return "conventional text outside the data block's text area";
      }
      if (!s->temporary && s->blockDescriptor == nullptr) {
        return "non-temporary conventional string without a descriptor record";
      }
      if (s->blockDescriptor) {
        const uint8_t* r = s->blockDescriptor;
        if (r != st.dataBlock + s->blockDescriptorOffset) return "descriptor offset mismatch";
        // Decodes the record exactly as WriteDescriptor encodes it.
        if ((r[0] | r[1] << 8) != s->length || (r[2] | r[3] << 8) != s->text - st.dataBlock) {
          return "stale descriptor record";
        }
      }
    } else {
      if (!IsHeapString(s)) return "wrong kind in heap list";
      if (s->text < st.heapStart ||
          uint64_t(s->text - st.heapStart) + uint32_t(s->length) > st.heapNextFree ||
          st.heapNextFree > st.heapSize) {
        return "heap text outside the used heap";
      }
    }
    // Live strings must neither overlap nor go down in address.
    if (previousEnd != nullptr && s->text < previousEnd) return "list not in address order";
    previousEnd = s->text + s->length;
    if (s->temporary && (s->temporaryIndex == 0 || s->temporaryIndex >= st.temporaryNext ||
                         st.temporaryList[s->temporaryIndex] != s)) {
      return "temporary not on the temporary list";
    }
  }
  return nullptr;
}
}  // namespace

// Returns null when every checked rule holds, else a short reason; it only reads the state.
const char* StringStoreCheck() {
  if (st.heapCount > st.heapLastIndex + 1) return "heap count beyond the list";
  if (st.conventionalCount > st.conventionalLastIndex + 1)
    return "conventional count beyond the list";
  if (st.textTop < 256 || st.textTop > st.descriptorBottom)
    return "text top above descriptor bottom";
  if (const char* why = CheckList(st.heapList, st.heapCount, st.heapLastIndex, false)) return why;
  if (const char* why =
          CheckList(st.conventionalList, st.conventionalCount, st.conventionalLastIndex, true)) {
    return why;
  }
  if (st.temporaryNext < 1 || st.temporaryNext > st.temporaryLastIndex + 1) {
    return "temporary next index out of range";
  }
  if (st.temporaryList[0] != nullptr) return "temporary slot 0 in use";
  // As with the lists, slots at most 64 beyond temporaryNext are scanned.
  for (uint32_t i = 1; i <= std::min(st.temporaryLastIndex, st.temporaryNext + 64); ++i) {
    const BasicString* s = st.temporaryList[i];
    if (s == nullptr) continue;
    if (i >= st.temporaryNext) return "temporary beyond the next index";
    if (!s->temporary || s->temporaryIndex != i) return "temporaryIndex does not match the slot";
  }
  // Every byte from sharedZeroOffset to the block's end must still be zero.
  for (uint32_t i = sharedZeroOffset; i < dataBlockSize; ++i) {
    if (st.dataBlock[i] != 0) return "shared zero area written";
  }
  if (EmptyString->length != 0 || SpaceString->length != 1 || SpaceString->text[0] != ' ') {
    return "constant strings changed";
  }
  return nullptr;
}

}  // namespace runtime
