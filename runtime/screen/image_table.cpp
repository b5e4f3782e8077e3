// The image table and its free stack, page roles, screen pages and the image building blocks.
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "platform/platform.h"
#include "screen/screen_internal.h"

namespace runtime {

// ---- State ----------------------------------------------------------------------------------

ScreenImage* imageTable = nullptr;  // slots by index; allocated by ScreenStartup
int32_t imageTableCapacity = 0;     // slots allocated
int32_t imageTableUsed = 0;         // next never-used index
int32_t* imageFreeStack = nullptr;  // freed indices
int32_t imageFreeCount = 0;         // entries on the free stack
int32_t imageFreeCapacity = 0;      // room of the free stack

PageRole writePage;       // destination of output
PageRole readPage;        // source of reading statements
DisplayRole displayPage;  // shown in the window

int32_t* pageTable = nullptr;  // image index by page number
int32_t pageTableSize = 0;     // entries in pageTable
int32_t activePageNumber = 0;  // page last made active by SCREEN

std::atomic<int32_t> autoDisplay{1};
std::atomic<int32_t> displayPause{0};
std::atomic<uint32_t> screenLayoutChanges{0};

namespace {
int32_t framePauseDepth = 0;  // nesting of PauseFrameThread (program thread only)
}  // namespace

// ---- Frame-thread pause ---------------------------------------------------------------------

bool PauseFrameThread(bool checkStarted) {
  if (autoDisplay.load(std::memory_order_relaxed) == 0) return false;
  if (checkStarted && frameThreadStarted.load(std::memory_order_acquire) == 0) return false;
  if (framePauseDepth++ == 0) {
    int32_t expected = 0;
    displayPause.compare_exchange_strong(expected, 1, std::memory_order_acq_rel);
    // The builder answers at its next frame attempt (about every 32 ms). The shutdown never
    // answers: the program thread parks instead of waiting for ever.
    for (int polls = 0; displayPause.load(std::memory_order_acquire) != 2; ++polls) {
      if (exitInProgress.load(std::memory_order_acquire) != 0) ParkProgramThread();
      Sleep(polls < 64 ? 0 : 1);
    }
  }
  screenLayoutChanges.fetch_add(1, std::memory_order_release);
  return true;
}

void ResumeFrameThread(bool paused) {
  if (!paused) return;
  if (--framePauseDepth == 0) displayPause.store(0, std::memory_order_release);
}

// ---- Table and slots ------------------------------------------------------------------------

namespace {

void RederiveRoles() {
  writePage.image = writePage.index > 0 ? &imageTable[writePage.index] : nullptr;
  readPage.image = readPage.index > 0 ? &imageTable[readPage.index] : nullptr;
  int32_t shown = displayPage.index.load(std::memory_order_relaxed);
  displayPage.image.store(shown > 0 ? &imageTable[shown] : nullptr, std::memory_order_release);
}

// Grows the table by ImageTableGrowth zeroed slots; critical error 502 on failure.
bool GrowImageTable() {
  int64_t capacity = static_cast<int64_t>(imageTableCapacity) + ImageTableGrowth;
  if (capacity > INT32_MAX) {
    RaiseError(kImageTableExhausted);
    return false;
  }
  // The display page's record moves: the frame builder must not read it meanwhile.
  bool paused = PauseFrameThread(true);
  auto* grown = static_cast<ScreenImage*>(
      std::realloc(imageTable, static_cast<size_t>(capacity) * sizeof(ScreenImage)));
  if (grown == nullptr) {
    ResumeFrameThread(paused);
    RaiseError(kImageTableExhausted);
    return false;
  }
  std::memset(static_cast<void*>(grown + imageTableCapacity), 0,
              static_cast<size_t>(ImageTableGrowth) * sizeof(ScreenImage));
  imageTable = grown;
  imageTableCapacity = static_cast<int32_t>(capacity);
  RederiveRoles();
  ResumeFrameThread(paused);
  return true;
}

}  // namespace

int32_t AllocImageSlot() {
  int32_t i;
  if (imageFreeCount > 0) {
    i = imageFreeStack[--imageFreeCount];
  } else {
    if (imageTableUsed >= imageTableCapacity && !GrowImageTable()) return 0;
    i = imageTableUsed++;
  }
  imageTable[i].valid = 1;
  return i;
}

bool ValidImageIndex(int32_t i) {
  return i >= 0 && i < imageTableUsed && imageTable[i].valid != 0;
}

void FreeImageSlot(int32_t i) {
  if (!ValidImageIndex(i)) return;
  if (imageFreeCount >= imageFreeCapacity) {
    int64_t capacity = static_cast<int64_t>(imageFreeCapacity) + ImageTableGrowth;
    auto* grown = capacity > INT32_MAX ? nullptr
                                       : static_cast<int32_t*>(std::realloc(
                                             imageFreeStack, static_cast<size_t>(capacity) * 4));
    if (grown == nullptr) {
      RaiseError(kImageMemoryExhausted);
      return;
    }
    imageFreeStack = grown;
    imageFreeCapacity = static_cast<int32_t>(capacity);
  }
  // The memory-block facility that would hold a lock on the image does not exist here, so a
  // non-zero lockId has nothing to release beyond the record itself.
  std::memset(static_cast<void*>(&imageTable[i]), 0, sizeof(ScreenImage));
  imageFreeStack[imageFreeCount++] = i;
}

void FreeImageMemory(int32_t i) {
  if (!ValidImageIndex(i)) return;
  ScreenImage* image = &imageTable[i];
  if ((image->flags & OwnsPixels) != 0) std::free(image->pixels);
  if ((image->flags & OwnsPalette) != 0) std::free(image->palette);
  image->pixels = nullptr;
  image->palette = nullptr;
  image->flags = 0;
  FreeImageSlot(i);
}

void CopyGraphicsState(ScreenImage* dst, const ScreenImage* src) {
  static_assert(offsetof(ScreenImage, drawScale) + sizeof(double) == sizeof(ScreenImage),
                "the graphics state block ends the record");
  constexpr size_t start = offsetof(ScreenImage, viewX1);
  std::memcpy(reinterpret_cast<uint8_t*>(dst) + start,
              reinterpret_cast<const uint8_t*>(src) + start, sizeof(ScreenImage) - start);
}

// ---- Page roles -----------------------------------------------------------------------------

void SetWritePage(int32_t index) {
  writePage.index = index;
  writePage.image = index > 0 ? &imageTable[index] : nullptr;
}

void SetReadPage(int32_t index) {
  readPage.index = index;
  readPage.image = index > 0 ? &imageTable[index] : nullptr;
}

void SetDisplayPage(int32_t index) {
  // The pointer is what the frame builder follows; the index is stored first so that a
  // reader of both never sees a pointer without its index.
  displayPage.index.store(index, std::memory_order_release);
  displayPage.image.store(index > 0 ? &imageTable[index] : nullptr, std::memory_order_release);
}

// ---- Text grid ------------------------------------------------------------------------------

int32_t CellWidth(int32_t font) {
  int32_t w = font >= 0 && font < kFontTableSize ? fontWidth[font] : 0;
  return w > 0 ? w : 1;
}

int32_t CellHeight(int32_t font) {
  int32_t h = font >= 0 && font < kFontTableSize ? fontHeight[font] : 0;
  return h > 0 ? h : 1;
}

int32_t TextColumns(const ScreenImage* image) {
  if (image->isText != 0) return image->width;
  return image->width / CellWidth(image->font);
}

int32_t TextRows(const ScreenImage* image) {
  if (image->isText != 0) return image->height;
  return image->height / CellHeight(image->font);
}

// ---- Image building blocks ------------------------------------------------------------------

void RestorePalette(ScreenImage* image) {
  uint32_t* p = image->palette;
  if (image->mode == 32 || p == nullptr) return;
  switch (image->mode) {
    case 1:
      for (int i = 0; i < 4; ++i) p[i] = vgaPalette[screen1Palette[i]];
      break;
    case 2:
    case 11:
      p[0] = 0xFF000000u;
      p[1] = 0xFFFFFFFFu;
      break;
    case 9:
      for (int i = 0; i < 16; ++i) p[i] = egaPalette[screen9Palette[i]];
      break;
    case 10:
      for (int i = 0; i < 4; ++i) p[4 + i] = screen10Attributes[i];
      break;
    case 13:
    case 256:
      for (int i = 0; i < 256; ++i) p[i] = vgaPalette[i];
      break;
    default:
      for (int i = 0; i < 16; ++i) p[i] = vgaPalette[i];
      break;
  }
}

namespace {

// Fills every field that ImageFrame and ImageReset set for the image's mode and size.
// pixels, palette and flags are the caller's.
void InitialiseImage(ScreenImage* image, const ScreenModeInfo& info, int32_t width,
                     int32_t height) {
  image->valid = 1;
  image->width = static_cast<uint16_t>(width);
  image->height = static_cast<uint16_t>(height);
  image->mode = static_cast<uint16_t>(info.mode);
  image->bitsPerPixel = static_cast<uint8_t>(info.bitsPerPixel);
  image->bytesPerPixel = info.mode == 0 ? 2 : info.mode == 32 ? 4 : 1;
  image->colourMask = info.bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << info.bitsPerPixel) - 1;
  image->font = info.font;
  image->foreColour = info.foreColour;
  image->backColour = info.backColour;
  image->drawColour = image->foreColour;
  image->glyphFill = 3;
  image->turnAngle = 0;
  image->drawScale = 1.0;
  if (info.mode == 0) {
    image->isText = 1;
    image->cursorVisible = 0;
    image->cursorStart = 4;
    image->cursorStop = 4;
  }
  image->clearColour = info.mode == 32 ? 0 : -1;
  image->cursorCol = 1;
  image->cursorRow = 1;
  image->printTop = 1;
  int32_t rows = TextRows(image);
  image->printBottom = static_cast<int16_t>(rows - 1 < 1 ? 1 : rows - 1);
  if (info.mode != 0) {
    image->penX = static_cast<float>(width / 2);
    image->penY = static_cast<float>(height / 2);
    image->viewX2 = width - 1;
    image->viewY2 = height - 1;
    image->windowX2 = static_cast<float>(width - 1);
    image->windowY2 = static_cast<float>(height - 1);
    image->scaleX = 1;
    image->scaleY = 1;
  }
}

// Size in bytes of an image's pixel memory; 0 when it does not fit a size_t.
size_t PixelBytes(const ScreenImage* image) {
  return static_cast<size_t>(image->width) * image->height * image->bytesPerPixel;
}

void ClearPixels(ScreenImage* image) {
  if (image->isText != 0) {
    size_t cells = static_cast<size_t>(image->width) * image->height;
    for (size_t c = 0; c < cells; ++c) {
      image->pixels[2 * c] = 32;
      image->pixels[2 * c + 1] = 7;
    }
  } else {
    std::memset(image->pixels, 0, PixelBytes(image));
  }
}

}  // namespace

int32_t ImageFrame(uint8_t* memory, int32_t width, int32_t height, int32_t mode) {
  const ScreenModeInfo* info = FindScreenMode(mode);
  if (info == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535) return 0;
  // A text image's rows and columns must fit the 16-bit cursor and print-area fields.
  if (mode == 0 && (width > INT16_MAX || height > INT16_MAX)) return 0;
  int32_t index = AllocImageSlot();
  if (index == 0) return 0;
  ScreenImage* image = &imageTable[index];
  image->pixels = memory;
  if (mode != 32) {
    image->palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
    if (image->palette == nullptr) {
      FreeImageSlot(index);
      return 0;
    }
    image->flags |= OwnsPalette;
  }
  InitialiseImage(image, *info, width, height);
  RestorePalette(image);
  return index;
}

int32_t ImageNew(int32_t width, int32_t height, int32_t mode) {
  int32_t index = ImageFrame(nullptr, width, height, mode);
  if (index == 0) return 0;
  ScreenImage* image = &imageTable[index];
  if (mode == 32) BuildBlendTables();
  // Zeroed memory straight from the allocator: a big image costs nothing until drawn on.
  image->pixels = static_cast<uint8_t*>(std::calloc(PixelBytes(image), 1));
  if (image->pixels == nullptr) {
    FreeImageMemory(index);
    return 0;
  }
  image->flags |= OwnsPixels;
  if (image->isText != 0) ClearPixels(image);
  return index;
}

void ImageReset(int32_t index) {
  if (!ValidImageIndex(index)) return;
  ScreenImage* image = &imageTable[index];
  const ScreenModeInfo* info = FindScreenMode(image->mode);
  if (info == nullptr) return;
  uint8_t* pixels = image->pixels;
  uint32_t* palette = image->palette;
  uint32_t flags = image->flags;
  void* lockRef = image->lockRef;
  uint64_t lockId = image->lockId;
  int32_t width = image->width;
  int32_t height = image->height;
  std::memset(static_cast<void*>(image), 0, sizeof(ScreenImage));
  image->lockRef = lockRef;
  image->lockId = lockId;
  image->pixels = pixels;
  image->palette = palette;
  image->flags = flags;
  InitialiseImage(image, *info, width, height);
  RestorePalette(image);
  if (pixels != nullptr) ClearPixels(image);
}

void SetImageFont(int32_t font, ScreenImage* image) {
  image->font = font;
  image->cursorCol = 1;
  image->cursorRow = 1;
  image->printTop = 1;
  int32_t rows = TextRows(image);
  image->printBottom = static_cast<int16_t>(rows - 1 < 1 ? 1 : rows - 1);
}

void ResetColours() {
  ScreenImage* image = writePage.image;
  if (image == nullptr) return;
  image->foreColour = 15;
  image->backColour = 0;
  switch (image->mode) {
    case 0:
      image->foreColour = 7;
      break;
    case 1:
    case 10:
      image->foreColour = 3;
      break;
    case 2:
    case 11:
      image->foreColour = 1;
      break;
    case 32:
      image->foreColour = 0xFFFFFFFFu;
      image->backColour = 0xFF000000u;
      break;
    default:
      break;
  }
  image->drawColour = image->foreColour;
}

// ---- Pages ----------------------------------------------------------------------------------

int32_t EnsurePage(int32_t n) {
  if (n < 0 || n > MaxPageNumber || pageTableSize < 1 || pageTable[0] == 0) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (n >= pageTableSize) {
    auto* grown = static_cast<int32_t*>(
        std::realloc(pageTable, (static_cast<size_t>(n) + 1) * sizeof(int32_t)));
    if (grown == nullptr) {
      RaiseError(kOutOfMemory);
      return 0;
    }
    for (int32_t i = pageTableSize; i <= n; ++i) grown[i] = 0;
    pageTable = grown;
    pageTableSize = n + 1;
  }
  if (pageTable[n] != 0) return pageTable[n];
  const ScreenImage* page0 = &imageTable[pageTable[0]];
  int32_t index = ImageNew(page0->width, page0->height, page0->mode);
  if (index == 0) {
    RaiseError(kOutOfMemory);
    return 0;
  }
  page0 = &imageTable[pageTable[0]];  // the table may have moved
  ScreenImage* page = &imageTable[index];
  if (page->mode != 32) {
    std::free(page->palette);
    page->flags &= ~static_cast<uint32_t>(OwnsPalette);
    page->palette = page0->palette;
  }
  page->flags |= ScreenPage;
  SetImageFont(page0->font, page);
  pageTable[n] = index;
  return index;
}

int32_t ResolveImageRef(int32_t ref, bool passed) {
  if (!passed) return writePage.index;
  if (ref < 0) {
    int64_t index = -static_cast<int64_t>(ref);
    if (index > INT32_MAX || !ValidImageIndex(static_cast<int32_t>(index))) {
      RaiseError(kInvalidHandle);
      return 0;
    }
    return static_cast<int32_t>(index);
  }
  return EnsurePage(ref);
}

}  // namespace runtime
