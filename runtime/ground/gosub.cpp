// The GOSUB stack: return-point numbers of the main routine's GOSUB statements.
#include <cstdlib>

#include "ground/ground_internal.h"

namespace runtime {

namespace {

constexpr int32_t kGosubInitialCapacity = 16384;

// Program thread only.
struct GosubStack {
  int32_t* returnPoints = nullptr;           // capacity entries, allocated on the first GOSUB
  int32_t depth = 0;                         // entries in use
  int32_t capacity = kGosubInitialCapacity;  // entries allocated (or to allocate)
};
GosubStack gosub;

}  // namespace

int32_t GrownGosubCapacity(int32_t capacity) {
  if (capacity < 0 || capacity > INT32_MAX / 2) return -1;
  return capacity * 2;
}

void GosubPush(int32_t returnPoint) {
  if (gosub.returnPoints == nullptr) {
    gosub.returnPoints =
        static_cast<int32_t*>(std::malloc(static_cast<size_t>(gosub.capacity) * sizeof(int32_t)));
    if (gosub.returnPoints == nullptr) RaiseError(kOutOfStackSpace);
  }
  gosub.returnPoints[gosub.depth] = returnPoint;
  ++gosub.depth;
  if (gosub.depth < gosub.capacity) return;
  int32_t grown = GrownGosubCapacity(gosub.capacity);
  if (grown < 0) RaiseError(kOutOfStackSpace);  // critical: ends the process
  void* moved = std::realloc(gosub.returnPoints, static_cast<size_t>(grown) * sizeof(int32_t));
  if (moved == nullptr) RaiseError(kOutOfStackSpace);
  gosub.returnPoints = static_cast<int32_t*>(moved);
  gosub.capacity = grown;
}

int32_t GosubPop() {
  if (gosub.depth == 0) {
    RaiseError(kReturnWithoutGosub);
    return 0;
  }
  --gosub.depth;
  return gosub.returnPoints[gosub.depth];
}

int32_t GosubDepth() {
  return gosub.depth;
}
int32_t GosubCapacity() {
  return gosub.capacity;
}
void GosubClear() {
  gosub.depth = 0;
}

}  // namespace runtime
