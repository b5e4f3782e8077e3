// Image handles: create, copy, free, destination, source, queries, clear colour, alpha, print mode
#include <cstdlib>
#include <cstring>

#include "ground/ground.h"
#include "screen/screen_internal.h"

namespace runtime {

namespace {

// Index of the image a reference names (write page when not passed); 0 after an error.
int32_t Resolve(int32_t ref, bool passed) {
  // A handle is the negative of an index, so a valid one resolves to 2 or more; slots 0 and 1 are
  // rejected like any unknown index. An error already raised by ResolveImageRef is kept rather
  // than replaced by kInvalidHandle.
  const int32_t index = ResolveImageRef(ref, passed);
  if (ErrorPending() || !ValidImageIndex(index) || index < 2) {
    if (!ErrorPending()) RaiseError(kInvalidHandle);
    return 0;
  }
  return index;
}

ScreenImage* ResolveImage(int32_t ref, bool passed) {
  const int32_t index = Resolve(ref, passed);
  return index ? &imageTable[index] : nullptr;
}

bool ValidCreateMode(int32_t mode) {
  // Modes 3 to 6 and anything above 13 other than 32 and 256 are refused, as are negative modes.
  return mode == 0 || mode == 1 || mode == 2 || (mode >= 7 && mode <= 13) || mode == 256 ||
         mode == 32;
}

size_t PixelMemoryBytes(const ScreenImage* image) {
  // Width is widened to size_t before multiplying. The largest image, 65535 x 65535 x 4, is about
  // 17 billion bytes and would overflow 32-bit arithmetic.
  return static_cast<size_t>(image->width) * image->height * image->bytesPerPixel;
}

// Releases an image, first moving the write and read pages off it onto the display page.
void ReleaseImage(int32_t index) {
  // The write and read pages are moved off the slot before it is freed, so neither role is left
  // naming a released record.
  const int32_t shown = displayPage.index.load(std::memory_order_relaxed);
  if (writePage.index == index) SetWritePage(shown);
  if (readPage.index == index) SetReadPage(shown);
  FreeImageMemory(index);
}

}  // namespace

int32_t CreateImage(int32_t width, int32_t height, int32_t mode, uint32_t passed) {
  if (ErrorPending()) return 0;
  // The limits match the uint16_t width and height fields of ScreenImage, so any accepted size is
  // stored exactly.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  // Without a mode (bit 1 clear), the new image copies the write page's mode, palette, colours,
  // transparency, blending, print mode and font.
  const bool modeGiven = passed & 1;
  if (modeGiven && !ValidCreateMode(mode)) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  const int32_t sourceIndex = writePage.index;
  if (!modeGiven) {
    if (!ValidImageIndex(sourceIndex)) {
      RaiseError(kIllegalFunctionCall);
      return 0;
    }
    mode = imageTable[sourceIndex].mode;
  }
  const int32_t index = ImageNew(width, height, mode);
  // No image could be built. -1 names index 1, which is never valid, so the caller can tell this
  // apart from 0 after an error.
  if (index == 0) return -1;
  if (!modeGiven) {
    // The table may have moved while the slot was taken: both records are looked up now.
    ScreenImage* image = &imageTable[index];
    const ScreenImage* source = &imageTable[sourceIndex];
    if (image->palette && source->palette)
      std::memcpy(image->palette, source->palette, 256 * sizeof(uint32_t));
    image->foreColour = source->foreColour;
    image->backColour = source->backColour;
    image->clearColour = source->clearColour;
    image->noBlend = source->noBlend;
    image->glyphFill = source->glyphFill;
    const int32_t font = source->font;
    // The font goes to the new image through its handle (-index with kImageRefGiven), not to the
    // write page.
    SetFont(font, -index, kImageRefGiven);
  }
  return -index;
}

int32_t CopyImage(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  // With kImageRefGiven clear, the copy is taken from the write page.
  const int32_t sourceIndex = Resolve(ref, passed & kImageRefGiven);
  if (!sourceIndex) return 0;
  const int32_t index = AllocImageSlot();
  if (index == 0) return -1;
  // Looked up after the slot is taken: taking it may move the table.
  ScreenImage* image = &imageTable[index];
  const ScreenImage* source = &imageTable[sourceIndex];
  uint8_t* pixels =
      static_cast<uint8_t*>(std::malloc(PixelMemoryBytes(source) ? PixelMemoryBytes(source) : 1));
  if (!pixels) {
    FreeImageSlot(index);
    return -1;
  }
  uint32_t* palette = nullptr;
  if (source->palette) {
    palette = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
    if (!palette) {
      std::free(pixels);
      FreeImageSlot(index);
      return -1;
    }
    std::memcpy(palette, source->palette, 256 * sizeof(uint32_t));
  }
  // A source without pixel memory leaves the new buffer uninitialised.
  if (source->pixels) std::memcpy(pixels, source->pixels, PixelMemoryBytes(source));
  // The whole record is copied, including the graphics state block, cursor and colours. Pointers,
  // flags and the lock fields are then overwritten, so the copy shares no memory with its source.
  std::memcpy(static_cast<void*>(image), source, sizeof(ScreenImage));
  image->pixels = pixels;
  image->palette = palette;
  // ScreenPage is cleared, so the copy is a free image that FreeImage accepts even when its source
  // was a page. OwnsPalette is set only when a palette was allocated here.
  image->flags = (image->flags & ~(ScreenPage | OwnsPalette)) | OwnsPixels |
                 (palette ? uint32_t(OwnsPalette) : 0u);
  // The copy holds no memory lock of its own; releasing it must not release the source's.
  image->lockRef = nullptr;
  image->lockId = 0;
  image->valid = 1;
  return -index;
}

void FreeImage(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  const int32_t index = Resolve(ref, passed & kImageRefGiven);
  if (!index) return;
  // Pages of the current screen cannot be freed by handle.
  if (imageTable[index].flags & ScreenPage) return RaiseError(kIllegalFunctionCall);
  ReleaseImage(index);
}

void FreeAllImages() {
  // Starts at 2 because slots 0 and 1 are never valid; screen pages are left in place.
  for (int32_t i = 2; i < imageTableUsed; ++i)
    if (imageTable[i].valid && !(imageTable[i].flags & ScreenPage)) ReleaseImage(i);
}

void SetDestination(int32_t ref) {
  if (ErrorPending()) return;
  const int32_t index = Resolve(ref, true);
  if (index) SetWritePage(index);
}

void SetSource(int32_t ref) {
  if (ErrorPending()) return;
  const int32_t index = Resolve(ref, true);
  if (index) SetReadPage(index);
}

int32_t GetDestination() {
  // Answers are handles (negative indices), the form SetDestination and SetSource take back.
  return ErrorPending() ? 0 : -writePage.index;
}
int32_t GetSource() {
  return ErrorPending() ? 0 : -readPage.index;
}
int32_t GetDisplay() {
  return ErrorPending() ? 0 : -displayPage.index.load(std::memory_order_relaxed);
}

int32_t ImageWidth(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  return image ? image->width : 0;
}

int32_t ImageHeight(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  return image ? image->height : 0;
}

int32_t PixelSize(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  if (!image) return 0;
  // 0 for a text page, 4 for a 32-bit image and 1 for a palette image.
  return image->isText ? 0 : image->bytesPerPixel == 4 ? 4 : 1;
}

int32_t GetClearColour(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  if (!image) return 0;
  if (image->isText) return -1;
  // A text page reports -1. A 32-bit image reports 0 whatever clearColour holds; a palette image
  // reports its index, or -1 for none.
  return image->bytesPerPixel == 4 ? 0 : image->clearColour;
}

int32_t BlendState(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  if (!image) return 0;
  // -1 (true) only for a 32-bit image whose noBlend is clear; palette and text images always
  // report 0.
  return (image->bytesPerPixel == 4 && !image->noBlend) ? -1 : 0;
}

void BlendOn(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  if (!image) return;
  // BlendOn rejects non-32-bit images, while BlendOff below ignores them silently.
  if (image->bytesPerPixel != 4) return RaiseError(kIllegalFunctionCall);
  image->noBlend = 0;
}

void BlendOff(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  if (image && image->bytesPerPixel == 4) image->noBlend = 1;
}

uint32_t DefaultColour(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  return image ? image->foreColour : 0;
}

uint32_t BackgroundColour(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  return image ? image->backColour : 0;
}

void SetClearColour(uint32_t colour, int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  // Here bit 2 marks the image argument and bit 1 the colour; a clear bit 1 means the "none" form.
  ScreenImage* image = ResolveImage(ref, passed & 2);
  if (!image) return;
  const bool none = !(passed & 1);
  if (image->isText) {
    if (!none) RaiseError(kIllegalFunctionCall);
    return;
  }
  if (image->bytesPerPixel == 4) {
    if (none) return;
    // A 32-bit image gets no stored clear colour. Each pixel whose RGB equals the colour's RGB
    // gets alpha 0: with colour 0xFF00FF00, a pixel 0x8000FF00 becomes 0x0000FF00.
    uint32_t* p = reinterpret_cast<uint32_t*>(image->pixels);
    const size_t count = static_cast<size_t>(image->width) * image->height;
    const uint32_t rgb = colour & 0xFFFFFF;
    for (size_t i = 0; i < count; ++i)
      if ((p[i] & 0xFFFFFF) == rgb) p[i] = rgb;
    return;
  }
  if (none) {
    image->clearColour = -1;
    return;
  }
  // A palette index must be 0 to 255.
  if (colour > 255) return RaiseError(kIllegalFunctionCall);
  image->clearColour = static_cast<int32_t>(colour);
}

void SetAlpha(int32_t alpha, uint32_t colour, uint32_t secondColour, int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  // Bit 4 marks the image, bit 1 the first colour and bit 2 the second.
  ScreenImage* image = ResolveImage(ref, passed & 4);
  if (!image) return;
  if (image->bytesPerPixel != 4 || alpha < 0 || alpha > 255)
    return RaiseError(kIllegalFunctionCall);
  uint32_t* p = reinterpret_cast<uint32_t*>(image->pixels);
  const size_t count = static_cast<size_t>(image->width) * image->height;
  const uint32_t a = static_cast<uint32_t>(alpha) << 24;
  // A second colour equal to the first gives the exact-match test. With neither colour given,
  // every pixel matches.
  const bool one = passed & 1, two = (passed & 2) && secondColour != colour;
  for (size_t i = 0; i < count; ++i) {
    bool match = true;
    if (two) {
      // All four bytes, alpha included, must lie between the two colours' bytes in either order.
      // With 0xFF000000 and 0xFF202020, 0xFF101010 matches but 0xFF300000 does not.
      for (int shift = 0; shift < 32 && match; shift += 8) {
        const uint32_t v = (p[i] >> shift) & 255, lo = (colour >> shift) & 255,
                       hi = (secondColour >> shift) & 255;
        match = v >= (lo < hi ? lo : hi) && v <= (lo < hi ? hi : lo);
      }
    } else if (one) {
      match = p[i] == colour;
    }
    // RGB is kept and only the top byte is replaced by the new alpha.
    if (match) p[i] = (p[i] & 0xFFFFFF) | a;
  }
}

void SetPrintMode(int32_t mode, int32_t ref, uint32_t passed) {
  if (ErrorPending()) return;
  ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  if (!image) return;
  if (mode < 1 || mode > 3 || (image->isText && mode != 1)) return RaiseError(kIllegalFunctionCall);
  // Mode 1 gives glyphFill 3 (both), mode 2 gives 1 (foreground only) and mode 3 gives 2
  // (background only). Entry 0 is never read because mode 0 is rejected above.
  static constexpr uint8_t kFillOfMode[4] = {0, 3, 1, 2};
  image->glyphFill = kFillOfMode[mode];
}

int32_t GetPrintMode(int32_t ref, uint32_t passed) {
  if (ErrorPending()) return 0;
  const ScreenImage* image = ResolveImage(ref, passed & kImageRefGiven);
  // Returns the stored glyphFill, not the mode number: after SetPrintMode(2) it reads 1.
  return image ? image->glyphFill : 0;
}

}  // namespace runtime
