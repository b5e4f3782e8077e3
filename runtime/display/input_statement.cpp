// INPUT and LINE INPUT: a validating line editor that keeps its variables equal to the value
// of the text typed so far and takes back every keystroke that breaks the grammar.
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/input_internal.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "values/values.h"

namespace runtime {

namespace {

constexpr size_t kMaxLine = 255;
constexpr int64_t kManualFrameWaitMs = 2000;  // bound on the final frame wait
// The editor's longest sleep while no key is waiting: with a blinking block cursor, and without
// (then only an error raised by another thread is noticed this late; keys wake it at once).
constexpr uint32_t kBlinkLookMs = 10;
constexpr uint32_t kIdleLookMs = 50;

// Working state of one INPUT call (program thread only).
struct InputSession {
  const InputTarget* targets = nullptr;  // the caller's list
  std::vector<uint32_t> typeWords;       // type words in effect (line mode rewrites word 1)
  int32_t count = 0;                     // number of targets
  bool lineMode = false;                 // LINE INPUT: commas and quotes are ordinary
  std::string line;                      // the line being checked
  std::string accepted;                  // the last accepted line
  int32_t pendingSpaces = 0;             // spaces still to type for a Tab
  int32_t snapshotA = 0;                 // handle: the write page before typing
  int32_t snapshotB = 0;                 // handle: the work image for rebuilding the line
  int32_t savedDestination = 0;          // image reference of the write page
  int16_t savedCol = 1;                  // write page cursor at the start
  int16_t savedRow = 1;
  uint8_t savedLineEndHold = 0;
  bool cursorDrawn = false;          // the graphics block cursor is on the page
  int32_t cursorX = 0, cursorY = 0;  // where it was drawn (pixels)
  int32_t cursorW = 0, cursorH = 0;
};

// ---- Fields ------------------------------------------------------------------------------

// Splits the line into fields; false when a comma would make more fields than targets or a
// character follows a closing quote.
bool SplitFields(const std::string& line, bool lineMode, int32_t count,
                 std::vector<std::string>* fields) {
  fields->assign(1, std::string());
  bool quoted = false;
  bool closed = false;
  for (char c : line) {
    std::string& field = fields->back();
    if (!lineMode && !quoted && c == ',') {
      if (static_cast<int32_t>(fields->size()) + 1 > count) return false;
      fields->emplace_back();
      closed = false;
      continue;
    }
    if (!lineMode && c == '"') {
      if (quoted) {
        quoted = false;
        closed = true;
        continue;
      }
      if (!closed && field.empty()) {
        quoted = true;
        continue;
      }
    }
    if (closed) return false;
    field += c;
  }
  return true;
}

void StoreIntegerBits(void* address, int32_t bits, uint64_t value) {
  switch (bits) {
    case 8: {
      auto v = static_cast<uint8_t>(value);
      std::memcpy(address, &v, 1);
      break;
    }
    case 16: {
      auto v = static_cast<uint16_t>(value);
      std::memcpy(address, &v, 2);
      break;
    }
    case 32: {
      auto v = static_cast<uint32_t>(value);
      std::memcpy(address, &v, 4);
      break;
    }
    default:
      std::memcpy(address, &value, 8);
      break;
  }
}

// Checks one field against target i's type and stores it; false rejects the keystroke.
bool StoreField(const InputSession& s, int32_t i, const std::string& field) {
  const InputTarget& target = s.targets[i];
  uint32_t type = s.typeWords[i];
  int32_t bits = static_cast<int32_t>(type & InputTypeSizeMask);
  if ((type & InputTypeString) != 0) {
    auto* str = static_cast<BasicString*>(target.address);
    if (str->fixedLength != 0 && static_cast<int32_t>(field.size()) > str->length) return false;
    AssignString(str, NewStringCopy(field.data(), static_cast<int32_t>(field.size()), true));
    return true;
  }
  if ((type & InputTypeFloat) != 0) {
    InputNumber n = CheckFloatField(field, bits);
    if (!n.accepted) return false;
    if (bits == 32) {
      *static_cast<float*>(target.address) = static_cast<float>(n.value);
    } else if (bits == 64) {
      *static_cast<double*>(target.address) = static_cast<double>(n.value);
    } else {
      *static_cast<long double*>(target.address) = n.value;
    }
    return true;
  }
  InputNumber n = CheckIntegerField(field, bits, (type & InputTypeUnsigned) != 0);
  if (!n.accepted) return false;
  StoreIntegerBits(target.address, bits, n.integerBits);
  return true;
}

// Reparses the line: only the last field is checked and stored.
bool Reparse(const InputSession& s) {
  std::vector<std::string> fields;
  if (!SplitFields(s.line, s.lineMode, s.count, &fields)) return false;
  int32_t last = static_cast<int32_t>(fields.size()) - 1;
  return StoreField(s, last, fields.back());
}

bool ValidTarget(const InputTarget& t) {
  if (t.address == nullptr) return false;
  uint32_t bits = t.typeWord & InputTypeSizeMask;
  if ((t.typeWord & InputTypeString) != 0) return true;
  if ((t.typeWord & InputTypeFloat) != 0) return bits == 32 || bits == 64 || bits == 256;
  return bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

void ClearTarget(const InputTarget& t, uint32_t type) {
  if ((type & InputTypeString) != 0) {
    auto* str = static_cast<BasicString*>(t.address);
    if (str->fixedLength != 0) {
      if (str->length > 0) std::memset(str->text, ' ', static_cast<size_t>(str->length));
    } else {
      AssignString(str, EmptyString);
    }
    return;
  }
  if ((type & InputTypeKeep) != 0) return;
  uint32_t bits = type & InputTypeSizeMask;
  // An extended-precision variable is a long double here, whatever its nominal 256 bits.
  size_t bytes = bits == 256 ? sizeof(long double) : bits / 8;
  std::memset(t.address, 0, bytes);
}

// ---- Screen ------------------------------------------------------------------------------

// The block cursor of graphics pages: XOR of the cursor cell with the foreground colour.
void XorCursorCell(ScreenImage* page, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  if (page == nullptr || page->pixels == nullptr) return;
  uint8_t savedNoBlend = page->noBlend;
  page->noBlend = 1;
  for (int32_t y = y0; y < y0 + h; ++y) {
    if (y < 0 || y >= page->height) continue;
    for (int32_t x = x0; x < x0 + w; ++x) {
      if (x < 0 || x >= page->width) continue;
      size_t at = static_cast<size_t>(y) * page->width + static_cast<size_t>(x);
      if (page->bytesPerPixel == 4) {
        auto* p = reinterpret_cast<uint32_t*>(page->pixels) + at;
        *p ^= page->foreColour;
      } else if (page->bytesPerPixel == 1) {
        page->pixels[at] =
            static_cast<uint8_t>((page->pixels[at] ^ page->foreColour) & page->colourMask);
      }
    }
  }
  page->noBlend = savedNoBlend;
}

void EraseBlockCursor(InputSession& s) {
  if (!s.cursorDrawn) return;
  XorCursorCell(writePage.image, s.cursorX, s.cursorY, s.cursorW, s.cursorH);
  s.cursorDrawn = false;
}

// The block cursor blinks (drawn by the editor's own loop) on the 32- and 256-colour screens
// with a loaded font; elsewhere it stays on.
bool BlockCursorBlinks(const ScreenImage* page) {
  return page != nullptr && page->isText == 0 && (page->mode == 32 || page->mode == 256) &&
         page->font >= kFirstLoadedFont;
}

void UpdateBlockCursor(InputSession& s) {
  ScreenImage* page = writePage.image;
  if (page == nullptr || page->isText != 0) return;
  int32_t font = page->font;
  bool blinking = BlockCursorBlinks(page);
  bool wanted = !(blinking && (MillisecondClock() & 512) != 0);
  if (wanted == s.cursorDrawn) return;
  if (!wanted) {
    EraseBlockCursor(s);
    return;
  }
  int32_t fw = font >= 0 && font < kFontTableSize ? fontWidth[font] : 8;
  int32_t fh = font >= 0 && font < kFontTableSize ? fontHeight[font] : 16;
  if (fw <= 0) fw = 8;
  if (fh <= 0) fh = 16;
  s.cursorX = (page->cursorCol - 1) * fw;
  s.cursorY = (page->cursorRow - 1) * fh;
  s.cursorW = blinking ? 1 : fw;
  s.cursorH = fh;
  XorCursorCell(page, s.cursorX, s.cursorY, s.cursorW, s.cursorH);
  s.cursorDrawn = true;
}

// Shows the line without its last character: snapshot A, plus the remaining text printed
// on the work image, copied over the write page.
void RebuildLine(InputSession& s) {
  PcopyStatement(s.snapshotA, s.snapshotB);
  SetDestination(s.snapshotB);
  ScreenImage* b = writePage.image;
  b->cursorCol = s.savedCol;
  b->cursorRow = s.savedRow;
  b->lineEndHold = s.savedLineEndHold;
  for (char c : s.line) {
    auto byte = static_cast<uint8_t>(c);
    PrintBytes(&byte, 1, false);
  }
  int16_t col = b->cursorCol;
  int16_t row = b->cursorRow;
  uint8_t hold = b->lineEndHold;
  SetDestination(s.savedDestination);
  PcopyStatement(s.snapshotB, s.savedDestination);
  writePage.image->cursorCol = col;
  writePage.image->cursorRow = row;
  writePage.image->lineEndHold = hold;
}

// Drops the last character and shows the shorter line; repeats while the shorter line does
// not parse either. An empty line stays as it is.
void TakeBack(InputSession& s) {
  while (!s.line.empty()) {
    s.line.pop_back();
    RebuildLine(s);
    if (Reparse(s)) {
      s.accepted = s.line;
      return;
    }
  }
  s.accepted.clear();
}

enum class KeyResult { Character, Stop };

// Waits for a one-character key from the BIOS buffer; Stop when the program is ending or an
// error became pending.
KeyResult GetKey(InputSession& s, uint32_t mark, uint8_t* key) {
  for (;;) {
    UpdateBlockCursor(s);
    if (s.pendingSpaces > 0) {
      --s.pendingSpaces;
      *key = ' ';
      break;
    }
    const int32_t seen = programWake.load(std::memory_order_acquire);
    BasicString* k = ReadInkey();
    int32_t length = k->length;
    uint8_t first = length > 0 ? k->text[0] : 0;
    CleanupTemporaries(mark);
    if (exitInProgress.load(std::memory_order_relaxed) != 0) return KeyResult::Stop;
    if (ErrorPending()) return KeyResult::Stop;
    if (length == 1) {
      *key = first;
      break;
    }
    // Typed-ahead keys are taken at once; the editor waits only while the buffer is empty, and
    // a key, Break or the shutdown ends the wait. A blinking cursor needs a look every 10 ms.
    if (length == 0) {
      WaitForProgramWake(seen, BlockCursorBlinks(writePage.image) ? kBlinkLookMs : kIdleLookMs);
    }
  }
  EraseBlockCursor(s);
  return KeyResult::Character;
}

}  // namespace

void InputStatement(std::initializer_list<InputTarget> targets, int32_t newlineAfter) {
  InputStatement(targets.begin(), static_cast<int32_t>(targets.size()), newlineAfter);
}

void InputStatement(const InputTarget* targets, int32_t count, int32_t newlineAfter) {
  if (ErrorPending()) return;
  if (targets == nullptr || count < 1) {
    RaiseError(kIllegalFunctionCall);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!ValidTarget(targets[i])) {
      RaiseError(kIllegalFunctionCall);
      return;
    }
  }
  if (writePage.image == nullptr) {
    RaiseError(kIllegalFunctionCall);
    return;
  }

  InputSession s;
  s.targets = targets;
  s.count = count;
  for (int32_t i = 0; i < count; ++i) s.typeWords.push_back(targets[i].typeWord);
  if ((s.typeWords[0] & InputTypeString) != 0 && (s.typeWords[0] & InputTypeLineMode) != 0) {
    s.lineMode = true;
    s.typeWords[0] = 0xFFFFFE00u;  // string, do not clear, size 0
  }

  const uint32_t mark = TemporaryMark();
  const int32_t savedAutoDisplay = autoDisplay.load(std::memory_order_relaxed);
  autoDisplay.store(1, std::memory_order_relaxed);
  const int32_t savedSource = GetSource();
  s.savedDestination = GetDestination();
  SetSource(s.savedDestination);

  s.snapshotA = CopyImage(0, 0);
  if (s.snapshotA == -1) RaiseError(kInputSnapshotExhausted);
  s.snapshotB = CopyImage(0, 0);
  if (s.snapshotB == -1) RaiseError(kInputSecondSnapshotExhausted);
  if (ErrorPending()) {
    autoDisplay.store(savedAutoDisplay, std::memory_order_relaxed);
    SetSource(savedSource);
    return;
  }

  ScreenImage* page = writePage.image;
  s.savedCol = page->cursorCol;
  s.savedRow = page->cursorRow;
  s.savedLineEndHold = page->lineEndHold;
  const uint8_t savedCursorVisible = page->cursorVisible;
  page->cursorVisible = 1;

  for (int32_t i = 0; i < count; ++i) ClearTarget(targets[i], s.typeWords[i]);
  Reparse(s);

  for (;;) {
    uint8_t key = 0;
    if (GetKey(s, mark, &key) == KeyResult::Stop) {
      if (exitInProgress.load(std::memory_order_relaxed) != 0) return;
      break;  // an error became pending: end the statement so the check can report it
    }
    if (key == 13) break;
    switch (key) {
      case 7:
        PrintBytes(&key, 1, false);
        break;
      case 10:
      case 11:
      case 12:
      case 28:
      case 29:
      case 30:
      case 31:
        break;
      case 9:
        s.pendingSpaces = 8 - static_cast<int32_t>(s.accepted.size() % 8);
        break;
      case 8:
        s.line = s.accepted;
        TakeBack(s);
        break;
      default:
        if (s.accepted.size() >= kMaxLine) break;
        s.line = s.accepted + static_cast<char>(key);
        PrintBytes(&key, 1, false);
        if (Reparse(s)) {
          s.accepted = s.line;
        } else {
          TakeBack(s);
        }
        break;
    }
  }

  // Finish.
  if (newlineAfter == 1) PrintBytes(nullptr, 0, true);
  writePage.image->cursorVisible = savedCursorVisible;
  FreeImage(s.snapshotA, kImageRefGiven);
  FreeImage(s.snapshotB, kImageRefGiven);
  if (savedAutoDisplay == 0) {
    // One final frame in manual display, so the typed line is shown.
    autoDisplay.store(-1, std::memory_order_relaxed);
    int64_t start = MillisecondClock();
    while (autoDisplay.load(std::memory_order_relaxed) == -1 &&
           exitInProgress.load(std::memory_order_relaxed) == 0 &&
           windowHidden.load(std::memory_order_relaxed) == 0 &&
           MillisecondClock() - start < kManualFrameWaitMs) {
      Sleep(1);
    }
    autoDisplay.store(0, std::memory_order_relaxed);
  } else {
    autoDisplay.store(savedAutoDisplay, std::memory_order_relaxed);
  }
  SetSource(savedSource);
  CleanupTemporaries(mark);
}

}  // namespace runtime
