// The string store's hot paths, kept inline: NewString and FreeString for the common case, and
// the state they touch. Included by values.h; callers use NewString and FreeString only.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "values/values.h"

namespace runtime {

// State of the string store: one instance, program thread only. The fields that every NewString
// and FreeString touch come first, so that they share the first cache line.
struct alignas(64) StringStoreState {
  // Hot: descriptor stack, text heap, heap list, temporary list. The two counters that change
  // on every new/free pair are not neighbours: the compiler would merge their stores into one
  // wide store, from which the next narrow load of each counter is not forwarded quickly.
  BasicString** freeDescriptors = nullptr;  // free-descriptor stack
  uint32_t freeDescriptorCount = 0;         // records on the free-descriptor stack
  uint32_t heapLastIndex = 0;               // last usable heap list slot
  uint8_t* heapStart = nullptr;             // first byte of the text heap
  uint64_t heapSize = 0;                    // bytes in the text heap
  uint64_t heapNextFree = 0;                // offset where the next text goes
  BasicString** heapList = nullptr;         // heap list (address order; null = hole)
  uint32_t heapCount = 0;                   // heap list slots in use (live strings and holes)
  uint32_t temporaryNext = 1;               // temporary list's next index = the temporary mark
  uint32_t temporaryLastIndex = 0;          // last usable temporary list slot
  // At least the number of records in all descriptor blocks: a push never finds it full.
  uint32_t freeDescriptorCapacity = 0;  // capacity of the free-descriptor stack
  // Temporary list (never re-packed; slot 0 unused; null = hole)
  BasicString** temporaryList = nullptr;  // live temporaries
  // Descriptor pool
  BasicString* descriptorBlock = nullptr;    // current block of descriptorBlockSize records
  uint32_t descriptorBlockUsed = 0;          // records handed out from the current block
  uint32_t descriptorBlockCount = 0;         // entries in descriptorBlocks
  BasicString** descriptorBlocks = nullptr;  // every block ever allocated (freed on re-start-up)
  uint32_t descriptorBlocksCapacity = 0;     // capacity of descriptorBlocks
  // Conventional list (address order; null = hole)
  uint32_t conventionalCount = 0;            // slots in use
  BasicString** conventionalList = nullptr;  // one slot per live conventional string
  uint32_t conventionalLastIndex = 0;        // last usable slot
  // Data block in conventional memory
  uint32_t textTop = 256;             // conventional text grows upward from here
  uint8_t* dataBlock = nullptr;       // conventionalMemory + dataBlockAddress
  uint32_t descriptorBottom = 65536;  // descriptor records grow downward from here
};
extern StringStoreState stringStore;

inline constexpr uint32_t descriptorBlockSize = 65536;  // records per descriptor block
inline constexpr uint32_t heapSpareBytes = 32;          // spare bytes behind new heap text
inline constexpr uint64_t initialHeapSize = 1048576;    // first text heap size

// Zero-fills a record taken from the pool and sets the three fields of a new heap string: one
// 16-byte store of text and length (inConventional and the padding zero), two 16-byte and one
// 8-byte store of zeros for the rest, then listIndex on its own, because FreeString reads it back
// soon and a load is forwarded fastest from a store of its own width.
inline void FillHeapRecord(BasicString* s, uint8_t* text, uint32_t length, uint32_t index) {
  static_assert(sizeof(BasicString) == 56 && offsetof(BasicString, length) == 8 &&
                offsetof(BasicString, listIndex) == 28 &&
                offsetof(BasicString, fieldBinding) == 48);
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
#if defined(__SSE2__)
  auto* p = reinterpret_cast<__m128i*>(s);
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(p, _mm_set_epi64x(int64_t(length), int64_t(reinterpret_cast<uintptr_t>(text))));
  _mm_storeu_si128(p + 1, zero);
  _mm_storeu_si128(p + 2, zero);
  _mm_storel_epi64(p + 3, zero);
  s->listIndex = index;
#else
  *s = BasicString{};
  s->text = text;
  s->length = static_cast<int32_t>(length);
  s->listIndex = index;
#endif
}

// Strings are made and released for almost every statement: the case where no store, list or
// stack has to grow is kept inline; the rest is out of line.
[[gnu::always_inline]] inline BasicString* NewString(uint32_t length, bool temporary) {
  StringStoreState& st = stringStore;
  const uint32_t free = st.freeDescriptorCount;
  const uint32_t count = st.heapCount;
  const uint64_t next = st.heapNextFree;
  const uint64_t end = next + length + heapSpareBytes;
  if (free == 0 || count > st.heapLastIndex || end > st.heapSize ||
      static_cast<int32_t>(length) < 0 || (temporary && st.temporaryNext > st.temporaryLastIndex))
      [[unlikely]] {
    return NewStringGeneral(length, temporary);
  }
  BasicString* s = st.freeDescriptors[free - 1];
  uint8_t* text = st.heapStart + next;
  FillHeapRecord(s, text, length, count);
  st.heapList[count] = s;
  st.freeDescriptorCount = free - 1;
  st.heapCount = count + 1;
  st.heapNextFree = end;
  if (temporary) {
    const uint32_t slot = st.temporaryNext;
    s->temporary = 1;
    s->temporaryIndex = slot;
    st.temporaryList[slot] = s;
    st.temporaryNext = slot + 1;
  }
  return s;
}

// The inline case: a plain heap string that is the newest entry of the heap list (the usual
// life of a short-lived string). Its slot is dropped, and the next-free offset follows the
// newest remaining string (32 spare bytes behind it).
[[gnu::always_inline]] inline void FreeString(BasicString* s) {
  StringStoreState& st = stringStore;
  if (s == nullptr) [[unlikely]]
    return;
  const uint32_t index = s->listIndex;
  if ((s->temporaryIndex | s->inConventional | s->fixedLength | s->readOnly) != 0 ||
      s->fieldBinding != nullptr || index + 1 != st.heapCount) [[unlikely]] {
    FreeStringGeneral(s);
    return;
  }
  BasicString** list = st.heapList;
  uint64_t next = 0;
  if (index != 0) {
    const BasicString* last = list[index - 1];
    if (last == nullptr) [[unlikely]] {
      FreeStringGeneral(s);  // holes below: trims them all
      return;
    }
    const uint64_t lastEnd =
        uint64_t(last->text - st.heapStart) + uint32_t(last->length) + heapSpareBytes;
    next = lastEnd < st.heapSize ? lastEnd : st.heapSize;
  }
  list[index] = nullptr;
  const uint32_t free = st.freeDescriptorCount;
  st.freeDescriptors[free] = s;
  st.freeDescriptorCount = free + 1;
  st.heapCount = index;
  st.heapNextFree = next;
}

}  // namespace runtime
