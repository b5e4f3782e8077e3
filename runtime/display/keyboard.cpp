// The PC keyboard: key presses and releases into the held-key list, BIOS buffer, status bytes,
// scan-code buffer, key-hit queue and KEY(n) traps; INKEY$ and the keyboard queries.
#include <atomic>
#include <mutex>

#include "display/input_internal.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "values/values.h"

namespace runtime {

// ---- Shared words ----------------------------------------------------------------------------

std::atomic<int32_t> keyEventFlag{0};

namespace {

// A code already held takes no second slot, and a code arriving with every slot taken is not
// recorded.
constexpr int kHeldCapacity = 256;  // more distinct keys than a keyboard has
constexpr uint32_t kHitQueueSize = 8192;
// The size is a power of two so the mask wraps indices. One slot stays free to tell full from
// empty, so 8191 entries fit.
constexpr uint32_t kHitQueueMask = kHitQueueSize - 1;
// When the buffer is full, the oldest byte is shifted out.
constexpr int kScanBufferSize = 256;
constexpr int kSuppressedSlots = 256;

// BIOS data area offsets in conventional memory.
constexpr uint32_t kBiosHead = 0x41A;
constexpr uint32_t kBiosTail = 0x41C;
// Cells are two bytes (character, scan) at even offsets 30 to 60: 16 cells. One stays free, so 15
// keys can wait.
constexpr uint32_t kBiosBase = 0x400;   // head and tail are cell offsets from here
constexpr uint8_t kBiosFirstCell = 30;  // 0x41E
constexpr uint8_t kBiosEndCell = 62;    // one past the last cell (0x43E)
// These three status bytes are rewritten whole by UpdateKeyboardStatusBytes from the held-key
// list.
constexpr uint32_t kStatus417 = 0x417;
constexpr uint32_t kStatus418 = 0x418;
constexpr uint32_t kStatus496 = 0x496;

struct KeyboardState {
  // Serialises the producers: the display thread's key callbacks, the frame thread's lock-key
  // re-check, start-up, and the port &H60 reader. The program thread's other readers never
  // take it.
  std::mutex producerLock;

  // Held-key list: a slot holds a KeyCode or 0 when free. Producers write under the lock;
  // the program thread reads (relaxed): a stale read reports a key one event late.
  std::atomic<int32_t> held[kHeldCapacity] = {};

  // Key-hit queue. Entries are written by the producer before it publishes hitWrite
  // (release); the reader loads hitWrite (acquire) then the entry, and moves hitRead with a
  // compare-exchange because a full queue makes the producer drop the oldest entry.
  std::atomic<int32_t> hitValue[kHitQueueSize] = {};
  // Indexed like hitValue: 1 when the entry came from a keypad key.
  std::atomic<int32_t> hitKeypad[kHitQueueSize] = {};
  std::atomic<uint32_t> hitWrite{0};
  std::atomic<uint32_t> hitRead{0};

  // Raw scan codes for port &H60 (under producerLock, also when read).
  uint8_t scanBytes[kScanBufferSize] = {};
  // The number of bytes waiting, 0 to kScanBufferSize. scanBytes[0] is also what the port returns
  // when nothing waits.
  int32_t scanCount = 0;

  // Presses consumed by traps or function-key texts, whose releases are swallowed too.
  // Producers only (under the lock).
  int32_t suppressed[kSuppressedSlots] = {};
  // The highest slot ever used, or -1. Slots below it may be 0 after TakeSuppressed frees them.
  int32_t suppressedHigh = -1;

  // Set while a function-key text is being typed (producers only).
  bool injecting = false;
};
// The single keyboard instance that every function in this file reads and writes.
KeyboardState keyboard;

// ---- Held-key list ---------------------------------------------------------------------------

bool HeldContains(KeyCode code) {
  // A linear scan of all 256 slots. A held entry also marks toggles such as KeyMarkInsertOn.
  for (const auto& slot : keyboard.held) {
    if (slot.load(std::memory_order_relaxed) == code) return true;
  }
  return false;
}

void AddHeldKey(KeyCode code) {
  // Auto-repeated presses of a held key keep their one slot.
  if (HeldContains(code)) return;
  for (auto& slot : keyboard.held) {
    if (slot.load(std::memory_order_relaxed) == 0) {
      slot.store(code, std::memory_order_relaxed);
      return;
    }
  }
}

void RemoveHeldKey(KeyCode code) {
  // Every slot holding the code is cleared, not only the first.
  for (auto& slot : keyboard.held) {
    if (slot.load(std::memory_order_relaxed) == code) slot.store(0, std::memory_order_relaxed);
  }
}

// A modifier counts as held if either its left or its right key is in the list.
bool ShiftHeld() {
  return HeldContains(KeyLeftShift) || HeldContains(KeyRightShift);
}
bool CtrlHeld() {
  return HeldContains(KeyLeftCtrl) || HeldContains(KeyRightCtrl);
}
bool AltHeld() {
  return HeldContains(KeyLeftAlt) || HeldContains(KeyRightAlt);
}

// ---- Waking the program ----------------------------------------------------------------------

// Per thread: keys can be stored by the display thread and by tests on their own threads.
thread_local bool keyWakeHeld = false;
// Keeps HoldKeyWakes and ReleaseKeyWakes separate for each producing thread.
thread_local bool keyWakeDeferred = false;

void WakeProgramForKey() {
  // Between HoldKeyWakes and ReleaseKeyWakes on this thread, wakes are collapsed into one wake,
  // sent at the release.
  if (keyWakeHeld) {
    keyWakeDeferred = true;
  } else {
    WakeProgram();
  }
}

// ---- BIOS memory -----------------------------------------------------------------------------

std::atomic_ref<uint8_t> BiosByte(uint32_t offset) {
  // Accessed atomically because producers and the program thread touch the same bytes of
  // conventional memory.
  return std::atomic_ref<uint8_t>(conventionalMemory[offset]);
}

bool ValidCellOffset(uint8_t v) {
  // A valid pointer is an even offset inside the cell area.
  return v >= kBiosFirstCell && v < kBiosEndCell && v % 2 == 0;
}

uint8_t NextCellOffset(uint8_t v) {
  // Wraps from the last cell to the first: 60 becomes 62, which becomes 30.
  uint8_t next = static_cast<uint8_t>(v + 2);
  return next >= kBiosEndCell ? kBiosFirstCell : next;
}

// Appends one cell to the BIOS buffer; a full buffer loses the key.
void StoreBiosKey(uint8_t character, uint8_t scan) {
  // Keys arriving before conventional memory exists reach no BIOS buffer.
  if (conventionalMemory == nullptr) return;
  uint8_t tail = BiosByte(kBiosTail).load(std::memory_order_relaxed);
  uint8_t head = BiosByte(kBiosHead).load(std::memory_order_acquire);
  if (!ValidCellOffset(tail) || !ValidCellOffset(head)) {
    // The program wrote nonsense into the buffer pointers: start over with an empty buffer.
    BiosByte(kBiosHead).store(kBiosFirstCell, std::memory_order_release);
    head = tail = kBiosFirstCell;
  }
  uint8_t next = NextCellOffset(tail);
  // Full when advancing the tail would meet the head, so head == tail always means empty.
  if (next == head) return;
  BiosByte(kBiosBase + tail).store(character, std::memory_order_relaxed);
  BiosByte(kBiosBase + tail + 1).store(scan, std::memory_order_relaxed);
  // The cell is written before tail is published with release. ReadInkey loads tail with acquire,
  // so it sees the cell.
  BiosByte(kBiosTail).store(next, std::memory_order_release);
  WakeProgramForKey();
}

// ---- Scan-code buffer, key-hit queue, suppressed keys ---------------------------------------

void PushScanByte(uint8_t s) {
  // A byte equal to the last queued one is not queued again. Auto-repeat of a held key thus adds
  // its make code once.
  if (keyboard.scanCount > 0 && keyboard.scanBytes[keyboard.scanCount - 1] == s) return;
  if (keyboard.scanCount == kScanBufferSize) {
    for (int i = 1; i < kScanBufferSize; ++i) keyboard.scanBytes[i - 1] = keyboard.scanBytes[i];
    keyboard.scanCount--;
  }
  keyboard.scanBytes[keyboard.scanCount++] = s;
}
void PushMakeCode(int32_t s) {
  PushScanByte(static_cast<uint8_t>(s));
}
void PushBreakCode(int32_t s) {
  // A break code is the make code plus 128; for example, make 42 gives break 170.
  PushScanByte(static_cast<uint8_t>(s + 128));
}

struct KeyHit {
  int32_t value;
  int32_t keypad;
};

KeyHit KeyHitOf(KeyCode code) {
  // Indexed by code - KeyPadPoint, so it relies on KeyPadPoint to KeyPadEnter being consecutive in
  // this order.
  static constexpr int32_t kPadOps[6] = {46, 47, 42, 45, 43, 13};
  static constexpr int32_t kPadCursor[11] = {0x5200, 0x4F00, 0x5000, 0x5100, 0x4B00, 0x4C00,
                                             0x4D00, 0x4700, 0x4800, 0x4900, 0x5300};
  // Keypad digits report their ASCII digit with the keypad flag; for example, KeyPad0 + 5 gives
  // {53, 1}.
  if (code >= KeyPad0 && code <= KeyPad0 + 9) return {48 + (code - KeyPad0), 1};
  if (code >= KeyPadPoint && code <= KeyPadEnter) return {kPadOps[code - KeyPadPoint], 1};
  if (code >= KeyPadCursorInsert && code <= KeyPadCursorDelete) {
    return {kPadCursor[code - KeyPadCursorInsert], 1};
  }
  // All other codes are reported unchanged with keypad flag 0.
  return {code, 0};
}

void AppendKeyHit(int32_t value, int32_t keypad) {
  uint32_t w = keyboard.hitWrite.load(std::memory_order_relaxed);
  uint32_t next = (w + 1) & kHitQueueMask;
  uint32_t r = keyboard.hitRead.load(std::memory_order_acquire);
  // The producer never blocks. When the queue is full it tries to move hitRead past the oldest
  // entry. If the compare-exchange fails, the reader has just taken that entry, which also frees a
  // slot.
  if (next == r) {
    // Full: drop the oldest entry (unless the reader just took it).
    keyboard.hitRead.compare_exchange_strong(r, (r + 1) & kHitQueueMask, std::memory_order_acq_rel);
  }
  keyboard.hitValue[w].store(value, std::memory_order_relaxed);
  keyboard.hitKeypad[w].store(keypad, std::memory_order_relaxed);
  // Both entry stores happen before the release of hitWrite, so NextKeyHit, after its acquire
  // load, reads a complete entry.
  keyboard.hitWrite.store(next, std::memory_order_release);
}

void Suppress(KeyCode code) {
  // Freed slots are reused first, then the high mark grows. With all 256 slots taken, the code is
  // not recorded and its release is not swallowed.
  for (int i = 0; i <= keyboard.suppressedHigh; ++i) {
    if (keyboard.suppressed[i] == 0) {
      keyboard.suppressed[i] = code;
      return;
    }
  }
  if (keyboard.suppressedHigh < kSuppressedSlots - 1) {
    keyboard.suppressed[++keyboard.suppressedHigh] = code;
  }
}

bool TakeSuppressed(KeyCode code) {
  // Only one matching entry is cleared, so two suppressed presses of a key swallow two releases.
  for (int i = 0; i <= keyboard.suppressedHigh; ++i) {
    if (keyboard.suppressed[i] == code) {
      keyboard.suppressed[i] = 0;
      return true;
    }
  }
  return false;
}

// ---- Key classification ----------------------------------------------------------------------

bool IsKeypadCode(KeyCode c) {
  return (c >= KeyPad0 && c <= KeyPadEnter) || (c >= KeyPadCursorInsert && c <= KeyPadCursorDelete);
}

// Key table row of a keypad or extended code (c > 255).
const KeyTableEntry& EntryOf(KeyCode c) {
  // Ranges are checked from the highest down. For example, extended code 0x4800 maps to row 256 +
  // 72 = 328.
  if (c >= KeyPadCursorInsert) return keyTable[512 + (c - KeyPadCursorInsert)];
  if (c >= 100000) return keyTable[256 + (c - 100000)];
  return keyTable[256 + c / 256];
}

struct ModifierInfo {
  int32_t scan;   // fixed make code
  int32_t klass;  // shift class: 3 Shift, 4 Ctrl, 8 Alt, 0x20 Num Lock, 0x40 Caps Lock
};
// The modifier and lock keys, or scan -1 for other keys.
ModifierInfo ModifierOf(KeyCode c) {
  // Left and right Alt share 56, and left and right Ctrl share 29. Scroll Lock has class 0, so
  // none of the modifier checks in FindScanTrap is skipped for it.
  switch (c) {
    case KeyLeftShift:
      return {42, 3};
    case KeyRightShift:
      return {54, 3};
    case KeyLeftAlt:
    case KeyRightAlt:
      return {56, 8};
    case KeyLeftCtrl:
    case KeyRightCtrl:
      return {29, 4};
    case KeyNumLock:
      return {69, 0x20};
    case KeyCapsLock:
      return {58, 0x40};
    case KeyScrollLock:
      return {70, 0};
    default:
      return {-1, 0};
  }
}

// Scan code of a key as traps see it (0 when none).
int32_t TrapScanOf(KeyCode c) {
  ModifierInfo m = ModifierOf(c);
  if (m.scan >= 0) return m.scan;
  if (c >= 1 && c < 256) return keyTable[c].scan;
  if (IsKeypadCode(c) || (c >= 256 && c <= 0xFFFF)) {
    const KeyTableEntry& e = EntryOf(c);
    // An extended or keypad key whose row has no plain translation gives 0, so scan traps never
    // match it.
    return e.variant[0] != 0 ? e.scan : 0;
  }
  return 0;
}

// These keys get the extended flag (0x80) in FindScanTrap.
bool IsExtendedKey(KeyCode c) {
  switch (c) {
    case KeyLeft:
    case KeyUp:
    case KeyRight:
    case KeyDown:
    case KeyPadSlash:
    case KeyPadEnter:
    case KeyInsert:
    case KeyHome:
    case KeyPageUp:
    case KeyDelete:
    case KeyEnd:
    case KeyPageDown:
    case KeyRightCtrl:
    case KeyRightAlt:
      return true;
    default:
      return false;
  }
}

// ---- Traps -----------------------------------------------------------------------------------

int FindScanTrap(KeyCode code, int32_t scan) {
  // A key without a scan code can only fire value traps.
  if (scan == 0) return -1;
  int32_t klass = ModifierOf(code).klass;
  bool shift = ShiftHeld(), ctrl = CtrlHeld(), alt = AltHeld();
  bool extended = IsExtendedKey(code);
  for (int i = 0; i < kKeyTrapCount; ++i) {
    KeyTrap& t = keyTraps[i];
    if (t.scanCode.load(std::memory_order_relaxed) != scan) continue;
    if (t.state.load(std::memory_order_relaxed) == 0) continue;
    if (t.handler.load(std::memory_order_relaxed) == nullptr) continue;
    int32_t flags = t.shiftFlags.load(std::memory_order_relaxed);
    bool ok = true;
    const struct {
      int32_t bit;
      bool held;
    } mods[3] = {{3, shift}, {4, ctrl}, {8, alt}};
    for (const auto& m : mods) {
      if (klass == m.bit) continue;
      // Each of Shift, Ctrl and Alt must be held exactly when the trap's flag has it. The
      // exception is the key's own class. For example, a trap on scan 42 with flags 0 still fires
      // when Left Shift is pressed, although Shift is then held.
      if ((flags & m.bit) != 0 ? !m.held : m.held) ok = false;
    }
    // The Num Lock and Caps Lock flags require that key in the held list, unless it is the key
    // being pressed.
    if ((flags & 0x20) != 0 && klass != 0x20 && !HeldContains(KeyNumLock)) ok = false;
    if ((flags & 0x40) != 0 && klass != 0x40 && !HeldContains(KeyCapsLock)) ok = false;
    if (((flags & 0x80) != 0) != extended) ok = false;
    // The first matching trap in index order wins.
    if (ok) return i;
  }
  return -1;
}

int FindValueTrap(KeyCode code, int32_t hitValue) {
  for (int i = 0; i < kKeyTrapCount; ++i) {
    KeyTrap& t = keyTraps[i];
    if (t.state.load(std::memory_order_relaxed) == 0) continue;
    if (t.handler.load(std::memory_order_relaxed) == nullptr) continue;
    // A value trap fires on the hit value or on its alternative code. For example, trap 11
    // (trigger KeyUp, alternative KeyPad0 + 8) also fires for keypad 8, whose hit value is 56.
    if (t.trigger.load(std::memory_order_relaxed) == hitValue ||
        t.alternative.load(std::memory_order_relaxed) == code) {
      return i;
    }
  }
  return -1;
}

void FireTrap(int i, KeyCode code) {
  KeyTrap& t = keyTraps[i];
  // State 1 counts presses up to 255. Any other non-zero state keeps a single pending event.
  if (t.state.load(std::memory_order_relaxed) == 1) {
    // The statement check takes events away concurrently: count up with a compare-exchange.
    uint8_t n = t.pendingCount.load(std::memory_order_relaxed);
    while (n < 255 && !t.pendingCount.compare_exchange_weak(n, static_cast<uint8_t>(n + 1),
                                                            std::memory_order_relaxed)) {
    }
  } else {
    t.pendingCount.store(1, std::memory_order_relaxed);
  }
  // Stored after pendingCount with release, so a thread that sees eventPending also sees the
  // count.
  eventPending.store(1, std::memory_order_release);
  WakeProgramForKey();
  // The press goes nowhere else, and its release is swallowed as well.
  Suppress(code);
}

// ---- Press and release -----------------------------------------------------------------------

void ReleaseKey(KeyCode code);

void PressKey(KeyCode code) {
  if (code < 0) return;
  // 0 marks a free held slot, so key 0 travels as KeyZero.
  if (code == 0) code = KeyZero;
  bool wasHeld = false;
  // Read before AddHeldKey: true means an auto-repeat, so the Insert and Scroll Lock toggles flip
  // only on the first press.
  if (code == KeyInsert || code == KeyScrollLock) wasHeld = HeldContains(code);
  AddHeldKey(code);
  bool ctrl = CtrlHeld();

  // Break.
  if (code == KeyBreak || ((code == KeyScrollLock || code == KeyBreakWithCtrl) && ctrl)) {
    // The key stays in the held list but reaches no buffer or trap.
    RequestBreak();
    keyEventFlag.store(1, std::memory_order_relaxed);
    return;
  }
  // Pause.
  if (code == KeyPause || (code == KeyNumLock && ctrl)) {
    // Bit 0 of pauseFlag is the pause. eventPending makes the program thread look at it.
    pauseFlag.fetch_or(1, std::memory_order_relaxed);
    eventPending.store(1, std::memory_order_release);
    keyEventFlag.store(1, std::memory_order_relaxed);
    return;
  }
  // Any key ends a pause and does nothing else.
  if ((pauseFlag.load(std::memory_order_relaxed) & 1) != 0) {
    // Checked after the Pause test, so pressing Pause again keeps the pause instead of ending it.
    pauseFlag.fetch_and(~1, std::memory_order_relaxed);
    keyEventFlag.store(1, std::memory_order_relaxed);
    return;
  }
  bool shift = ShiftHeld();
  bool alt = AltHeld();
  // Alt+Enter belongs to the window (full screen), not to the program.
  if (code == KeyEnter && alt) {
    keyEventFlag.store(1, std::memory_order_relaxed);
    return;
  }

  KeyHit hit = KeyHitOf(code);

  // While a function-key text is typed, its characters skip traps and texts and go straight to the
  // buffers.
  if (!keyboard.injecting) {
    int trap = FindScanTrap(code, TrapScanOf(code));
    // Scan traps are tried first, then value traps.
    if (trap < 0) trap = FindValueTrap(code, hit.value);
    if (trap >= 0) {
      FireTrap(trap, code);
      keyEventFlag.store(1, std::memory_order_relaxed);
      return;
    }
    // Function-key texts (never while one is being typed: a text cannot re-trigger itself).
    for (auto& t : keyTraps) {
      BasicString* text = t.text.load(std::memory_order_acquire);
      if (text == nullptr || text->length <= 0) continue;
      if (t.trigger.load(std::memory_order_relaxed) != hit.value &&
          t.alternative.load(std::memory_order_relaxed) != code) {
        continue;
      }
      // Suppressing the function key swallows its release. Each text character is then pressed and
      // released through this same path.
      Suppress(code);
      keyboard.injecting = true;
      for (int32_t i = 0; i < text->length; ++i) {
        auto ch = static_cast<uint8_t>(text->text[i]);
        PressKey(ch);
        ReleaseKey(ch);
      }
      keyboard.injecting = false;
      keyEventFlag.store(1, std::memory_order_relaxed);
      return;
    }
  }

  // Every press that gets this far is queued for the key-hit queue, including combinations that
  // give no BIOS key.
  AppendKeyHit(hit.value, hit.keypad);

  int32_t c = code == KeyZero ? 0 : code;
  if (c < 256) {
    uint8_t character = static_cast<uint8_t>(c);
    // Rows without a scan code store the character unchanged with scan 0, whatever the modifiers.
    int32_t scan = keyTable[c].scan;
    if (scan != 0) {
      PushMakeCode(scan);
      int variant = 0;
      if (shift) variant = 1;
      if (ctrl) variant = 2;
      // Later tests override earlier ones, so Alt beats Ctrl and Ctrl beats Shift; Ctrl+Shift+A
      // uses variant 2.
      if (alt) variant = 3;
      int32_t t = keyTable[c].variant[variant];
      if (t == 0) {
        keyEventFlag.store(1, std::memory_order_relaxed);
        return;
      }
      // A translation with bits 8 to 15 set is an extended key: character 0 with the scan taken
      // from those bits.
      if ((t & 0xFF00) != 0) {
        character = 0;
        scan = (t >> 8) & 0xFF;
      } else {
        character = static_cast<uint8_t>(t);
      }
    }
    StoreBiosKey(character, static_cast<uint8_t>(scan));
  } else if (IsKeypadCode(c) || c <= 0xFFFF) {
    const KeyTableEntry& e = EntryOf(c);
    // Only the codes from KeyPad0 to KeyPadPoint use the keypad variants 4 and 7.
    bool keypad = c >= KeyPad0 && c <= KeyPadPoint;
    if (e.variant[0] == 0) {
      // A row without a plain translation stores the code's high byte as an extended key and
      // pushes no make code. For example, code 0x8500 stores (0, 0x85).
      StoreBiosKey(0, static_cast<uint8_t>((c >> 8) & 0xFF));
    } else {
      PushMakeCode(e.scan);
      // Insert toggles the insert mark only when pressed alone and not auto-repeated.
      if (c == KeyInsert && !shift && !ctrl && !alt && !wasHeld) {
        if (HeldContains(KeyMarkInsertOn)) {
          RemoveHeldKey(KeyMarkInsertOn);
        } else {
          AddHeldKey(KeyMarkInsertOn);
        }
        UpdateKeyboardStatusBytes();
      }
      int variant = shift ? 1 : 0;
      if (keypad) variant = shift ? 7 : 4;
      // As with characters, Ctrl and then Alt override the keypad or Shift choice.
      if (ctrl) variant = 2;
      if (alt) variant = 3;
      int32_t t = e.variant[variant];
      if (t != 0) {
        if ((t & 0xFF00) != 0) {
          StoreBiosKey(0, static_cast<uint8_t>((t >> 8) & 0xFF));
        } else {
          StoreBiosKey(static_cast<uint8_t>(t), static_cast<uint8_t>(e.scan));
        }
      }
    }
  } else {
    // Codes above 0xFFFF that are not keypad codes only feed the scan buffer and the status bytes.
    ModifierInfo m = ModifierOf(c);
    if (m.scan >= 0) {
      PushMakeCode(m.scan);
      if (c == KeyScrollLock && !wasHeld && !ctrl) {
        if (HeldContains(KeyMarkScrollLockOn)) {
          RemoveHeldKey(KeyMarkScrollLockOn);
        } else {
          AddHeldKey(KeyMarkScrollLockOn);
        }
      }
      UpdateKeyboardStatusBytes();
    }
  }
  keyEventFlag.store(1, std::memory_order_relaxed);
}

void ReleaseKey(KeyCode code) {
  if (code < 0) return;
  if (code == 0) code = KeyZero;
  // The key leaves the held list before the suppression check, so KeyIsDown sees even a swallowed
  // release.
  RemoveHeldKey(code);
  KeyHit hit = KeyHitOf(code);
  if (TakeSuppressed(code)) return;
  // A release is queued as the negated hit value; for example, releasing 'a' queues -97.
  AppendKeyHit(-hit.value, hit.keypad);
  int32_t c = code == KeyZero ? 0 : code;
  if (c < 256) {
    if (keyTable[c].variant[0] != 0) PushBreakCode(keyTable[c].scan);
  } else if (IsKeypadCode(c) || c <= 0xFFFF) {
    const KeyTableEntry& e = EntryOf(c);
    if (e.variant[0] != 0) {
      PushBreakCode(e.scan);
      // Bit 7 of 0x418 follows the held Insert key, so its release changes the status bytes.
      if (c == KeyInsert) UpdateKeyboardStatusBytes();
    }
  } else {
    ModifierInfo m = ModifierOf(c);
    if (m.scan >= 0) {
      PushBreakCode(m.scan);
      UpdateKeyboardStatusBytes();
    }
  }
}

// The caller holds producerLock. Scroll Lock is tracked by its mark. Caps Lock and Num Lock are
// tracked by the key being in the held list, and they are changed through a full press or release,
// so scan codes, hits and traps follow too.
void ApplyLockKeyStatesLocked(bool numOn, bool capsOn, bool scrollOn) {
  if (scrollOn != HeldContains(KeyMarkScrollLockOn)) {
    if (scrollOn) {
      AddHeldKey(KeyMarkScrollLockOn);
    } else {
      RemoveHeldKey(KeyMarkScrollLockOn);
    }
    UpdateKeyboardStatusBytes();
  }
  if (capsOn != HeldContains(KeyCapsLock)) {
    if (HeldContains(KeyCapsLock)) {
      ReleaseKey(KeyCapsLock);
    } else {
      PressKey(KeyCapsLock);
    }
    UpdateKeyboardStatusBytes();
  }
  if (numOn != HeldContains(KeyNumLock)) {
    if (HeldContains(KeyNumLock)) {
      ReleaseKey(KeyNumLock);
    } else {
      PressKey(KeyNumLock);
    }
    UpdateKeyboardStatusBytes();
  }
}

// The caller holds producerLock. Everything is cleared, then the default trap triggers are set
// again.
void ResetKeyboardLocked() {
  for (auto& slot : keyboard.held) slot.store(0, std::memory_order_relaxed);
  keyboard.hitWrite.store(0, std::memory_order_relaxed);
  keyboard.hitRead.store(0, std::memory_order_relaxed);
  for (uint32_t i = 0; i < kHitQueueSize; ++i) {
    keyboard.hitValue[i].store(0, std::memory_order_relaxed);
    keyboard.hitKeypad[i].store(0, std::memory_order_relaxed);
  }
  // With scanCount 0, ReadKeyboardPort returns scanBytes[0], so the port reads 129 until a key
  // arrives.
  keyboard.scanBytes[0] = 129;
  keyboard.scanCount = 0;
  for (auto& s : keyboard.suppressed) s = 0;
  keyboard.suppressedHigh = -1;
  keyboard.injecting = false;
  for (auto& t : keyTraps) {
    t.handler.store(nullptr, std::memory_order_relaxed);
    t.state.store(0, std::memory_order_relaxed);
    t.pendingCount.store(0, std::memory_order_relaxed);
    t.trigger.store(0, std::memory_order_relaxed);
    t.alternative.store(0, std::memory_order_relaxed);
    t.scanCode.store(0, std::memory_order_relaxed);
    t.shiftFlags.store(0, std::memory_order_relaxed);
    t.text.store(nullptr, std::memory_order_relaxed);
  }
  // Trap triggers: F1-F10, the four arrows (with their keypad keys), F11, F12.
  for (int n = 1; n <= 10; ++n) keyTraps[n].trigger.store(KeyF1 + (n - 1) * 0x100);
  const struct {
    int n;
    int32_t trigger;
    int32_t alternative;
  } arrows[4] = {{11, KeyUp, KeyPad0 + 8},
                 {12, KeyLeft, KeyPad0 + 4},
                 {13, KeyRight, KeyPad0 + 6},
                 {14, KeyDown, KeyPad0 + 2}};
  for (const auto& a : arrows) {
    keyTraps[a.n].trigger.store(a.trigger);
    keyTraps[a.n].alternative.store(a.alternative);
  }
  keyTraps[30].trigger.store(KeyF11);
  keyTraps[31].trigger.store(KeyF12);
  pauseFlag.fetch_and(~1, std::memory_order_relaxed);
  keyEventFlag.store(0, std::memory_order_relaxed);
  if (conventionalMemory != nullptr) {
    BiosByte(kBiosHead).store(kBiosFirstCell, std::memory_order_release);
    BiosByte(kBiosTail).store(kBiosFirstCell, std::memory_order_release);
    // The byte after each pointer is zeroed as well, so each reads as a 16-bit offset.
    BiosByte(kBiosHead + 1).store(0, std::memory_order_relaxed);
    BiosByte(kBiosTail + 1).store(0, std::memory_order_relaxed);
    UpdateKeyboardStatusBytes();
  }
}

}  // namespace

// ---- Public operations -------------------------------------------------------------------------

void KeyPressed(KeyCode code) {
  // Every producer path takes producerLock, so PressKey and ReleaseKey never run at the same time.
  std::lock_guard<std::mutex> guard(keyboard.producerLock);
  PressKey(code);
}

void KeyReleased(KeyCode code) {
  std::lock_guard<std::mutex> guard(keyboard.producerLock);
  ReleaseKey(code);
}

namespace {
// The character callback's conventions: Ctrl turns the letters back from control codes,
// Ctrl+J (10) back into Enter, and the Delete key's 127 into the extended Del key.
KeyCode CharacterKeyOf(unsigned char key, int modifiers) {
  int32_t c = key;
  if ((modifiers & KeyModifierCtrl) != 0) {
    if (c == 10) {
      c = 13;
    } else if (c >= 1 && c <= 26) {
      // The range test comes after the 10 test, so Ctrl+J becomes Enter, not 'j'. Ctrl+A arrives
      // as 1 and becomes 97, or 65 with Shift.
      c += (modifiers & KeyModifierShift) != 0 ? 64 : 96;
    }
  }
  if (c == KeyDeleteChar) c = KeyDelete;
  return c;
}

// GLUT special key numbers; 0 for keys that are ignored.
KeyCode SpecialKeyOf(int key) {
  // For example, GLUT key 3 maps to KeyF1 + 0x200.
  if (key >= 1 && key <= 10) return KeyF1 + (key - 1) * 0x100;
  switch (key) {
    case 11:
      return KeyF11;
    case 12:
      return KeyF12;
    case 100:
      return KeyLeft;
    case 101:
      return KeyUp;
    case 102:
      return KeyRight;
    case 103:
      return KeyDown;
    case 104:
      return KeyPageUp;
    case 105:
      return KeyPageDown;
    case 106:
      return KeyHome;
    case 107:
      return KeyEnd;
    case 108:
      return KeyInsert;
    case 111:
      return KeyDelete;  // keypad Delete with Num Lock off (X11 freeglut)
    case 112:
      return KeyLeftShift;
    case 113:
      return KeyRightShift;
    case 114:
      return KeyLeftCtrl;
    case 115:
      return KeyRightCtrl;
    case 116:
      return KeyLeftAlt;
    case 117:
      return KeyRightAlt;
    default:
      return 0;
  }
}
}  // namespace

void OnKeyboard(unsigned char key, int modifiers) {
  KeyPressed(CharacterKeyOf(key, modifiers));
}
void OnKeyboardUp(unsigned char key, int modifiers) {
  KeyReleased(CharacterKeyOf(key, modifiers));
}
void OnSpecial(int key, int /*modifiers*/) {
  KeyCode c = SpecialKeyOf(key);
  // Keys that map to 0 are dropped.
  if (c != 0) KeyPressed(c);
}
void OnSpecialUp(int key, int /*modifiers*/) {
  KeyCode c = SpecialKeyOf(key);
  if (c != 0) KeyReleased(c);
}

void WindowKeyHook(KeyCode code, int direction) {
  // Only Pause and Break take this route; other keys come through the character and special
  // callbacks.
  if (code != KeyPause && code != KeyBreak) return;
  if (direction > 0) {
    KeyPressed(code);
  } else {
    KeyReleased(code);
  }
}

bool KeyIsDown(KeyCode code) {
  // A code also counts as down while its keypad twin is held. For example, 53 ('5') is down while
  // KeyPad0 + 5 is held.
  if (HeldContains(code)) return true;
  KeyCode alt = 0;
  switch (code) {
    case 13:
      alt = KeyPadEnter;
      break;
    case 42:
      alt = KeyPadStar;
      break;
    case 43:
      alt = KeyPadPlus;
      break;
    case 45:
      alt = KeyPadMinus;
      break;
    case 46:
      alt = KeyPadPoint;
      break;
    case 47:
      alt = KeyPadSlash;
      break;
    default:
      break;
  }
  if (code >= 48 && code <= 57) alt = KeyPad0 + (code - 48);
  if (code >= 256 && code <= 0xFFFF && (code & 0xFF) == 0) {
    static constexpr KeyCode kByScan[13] = {
        KeyPadCursorHome,  KeyPadCursorUp,     KeyPadCursorPageUp,   0,
        KeyPadCursorLeft,  KeyPadCursorCentre, KeyPadCursorRight,    0,
        KeyPadCursorEnd,   KeyPadCursorDown,   KeyPadCursorPageDown, KeyPadCursorInsert,
        KeyPadCursorDelete};
    int32_t scan = code >> 8;
    // Extended codes of scans 71 to 83 map to the keypad cursor keys. Scans 74 and 78 have no twin
    // (0).
    if (scan >= 71 && scan <= 83) alt = kByScan[scan - 71];
  }
  return alt != 0 && HeldContains(alt);
}

int32_t KeyDownQuery(KeyCode code) {
  if (ErrorPending()) return 0;
  if (code <= 0) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  // Down gives -1 and up gives 0.
  return KeyIsDown(code) ? -1 : 0;
}

void UpdateKeyboardStatusBytes() {
  if (conventionalMemory == nullptr) return;
  // bit(on, n) gives 1 << n when on and 0 otherwise.
  auto bit = [](bool on, int n) { return static_cast<uint8_t>(on ? 1 << n : 0); };
  bool rightCtrl = HeldContains(KeyRightCtrl), leftCtrl = HeldContains(KeyLeftCtrl);
  bool rightAlt = HeldContains(KeyRightAlt), leftAlt = HeldContains(KeyLeftAlt);
  uint8_t b417 = bit(HeldContains(KeyRightShift), 0) | bit(HeldContains(KeyLeftShift), 1) |
                 bit(leftCtrl || rightCtrl, 2) | bit(leftAlt || rightAlt, 3) |
                 bit(HeldContains(KeyMarkScrollLockOn), 4) | bit(HeldContains(KeyNumLock), 5) |
                 bit(HeldContains(KeyCapsLock), 6) | bit(HeldContains(KeyMarkInsertOn), 7);
  uint8_t b418 = bit(leftCtrl, 0) | bit(leftAlt, 1) | bit(HeldContains(KeySysRq), 2) |
                 bit(HeldContains(KeyPause), 3) | bit(HeldContains(KeyScrollLock), 4) |
                 bit(HeldContains(KeyInsert), 7);
  // Bit 4 of 0x496 is always set.
  uint8_t b496 = bit(rightCtrl, 0) | bit(rightAlt, 1) | bit(true, 4);
  BiosByte(kStatus417).store(b417, std::memory_order_relaxed);
  BiosByte(kStatus418).store(b418, std::memory_order_relaxed);
  BiosByte(kStatus496).store(b496, std::memory_order_relaxed);
}

BasicString* ReadInkey() {
  // This returns an empty string at once, without the poll sleep below.
  if (ErrorPending() || conventionalMemory == nullptr) return NewString(0, true);
  uint8_t head = BiosByte(kBiosHead).load(std::memory_order_relaxed);
  uint8_t tail = BiosByte(kBiosTail).load(std::memory_order_acquire);
  // Bad pointers are treated as an empty buffer here. StoreBiosKey resets them on the next key.
  if (head == tail || !ValidCellOffset(head) || !ValidCellOffset(tail)) {
    // Nothing typed: wait a little so a loop that polls INKEY$ does not burn a core.
    Sleep(1);
    return NewString(0, true);
  }
  uint8_t character = BiosByte(kBiosBase + head).load(std::memory_order_relaxed);
  uint8_t scan = BiosByte(kBiosBase + head + 1).load(std::memory_order_relaxed);
  // head is advanced with release, so StoreBiosKey (acquire on head) sees the cell as free before
  // reusing it.
  BiosByte(kBiosHead).store(NextCellOffset(head), std::memory_order_release);
  // A cell (0, 0) still gives one character, CHR$(0). A cell (0, 72) gives CHR$(0) + CHR$(72).
  if (character != 0 || scan == 0) {
    BasicString* s = NewString(1, true);
    s->text[0] = static_cast<char>(character);
    return s;
  }
  BasicString* s = NewString(2, true);
  s->text[0] = 0;
  s->text[1] = static_cast<char>(scan);
  return s;
}

int32_t NextKeyHit() {
  for (;;) {
    uint32_t r = keyboard.hitRead.load(std::memory_order_acquire);
    uint32_t w = keyboard.hitWrite.load(std::memory_order_acquire);
    if (r == w) return 0;
    int32_t value = keyboard.hitValue[r].load(std::memory_order_relaxed);
    // The value is read before the compare-exchange. If AppendKeyHit dropped that entry meanwhile,
    // the exchange fails and the loop rereads.
    if (keyboard.hitRead.compare_exchange_weak(r, (r + 1) & kHitQueueMask,
                                               std::memory_order_acq_rel)) {
      return value;
    }
  }
}

uint8_t ReadKeyboardPort() {
  std::lock_guard<std::mutex> guard(keyboard.producerLock);
  uint8_t front = keyboard.scanBytes[0];
  if (keyboard.scanCount == 0) return front;
  for (int i = 1; i < keyboard.scanCount; ++i) keyboard.scanBytes[i - 1] = keyboard.scanBytes[i];
  keyboard.scanCount--;
  // The last byte read stays in front, so a buffer holding 42 and 170 reads 42, then 170, then 170
  // again until new bytes arrive.
  if (keyboard.scanCount == 0) keyboard.scanBytes[0] = front;
  return front;
}

void KeyboardReset() {
  std::lock_guard<std::mutex> guard(keyboard.producerLock);
  ResetKeyboardLocked();
}

void ApplyLockKeyStates(bool numOn, bool capsOn, bool scrollOn) {
  std::lock_guard<std::mutex> guard(keyboard.producerLock);
  ApplyLockKeyStatesLocked(numOn, capsOn, scrollOn);
}

void KeyboardStartup() {
  // The system's lock states are read before producerLock is taken.
  bool num = LockKeyToggled(LockNum);
  bool caps = LockKeyToggled(LockCaps);
  bool scroll = LockKeyToggled(LockScroll);
  std::lock_guard<std::mutex> guard(keyboard.producerLock);
  ResetKeyboardLocked();
  if (scroll) AddHeldKey(KeyMarkScrollLockOn);
  // Caps Lock and Num Lock are pressed through PressKey, as in ApplyLockKeyStatesLocked, so both
  // are in the held list.
  if (caps) PressKey(KeyCapsLock);
  if (num) PressKey(KeyNumLock);
  UpdateKeyboardStatusBytes();
  // The synchronisation leaves no keys behind.
  keyboard.hitRead.store(keyboard.hitWrite.load(std::memory_order_relaxed),
                         std::memory_order_relaxed);
  // The BIOS buffer is emptied without conventional memory present only if memory exists;
  // otherwise there is no buffer to clear.
  if (conventionalMemory != nullptr) {
    BiosByte(kBiosHead).store(kBiosFirstCell, std::memory_order_release);
    BiosByte(kBiosTail).store(kBiosFirstCell, std::memory_order_release);
  }
}

void RecheckLockKeys() {
  bool num = LockKeyToggled(LockNum);
  bool caps = LockKeyToggled(LockCaps);
  bool scroll = LockKeyToggled(LockScroll);
  // ApplyLockKeyStates takes producerLock, so this re-check cannot interleave with a key callback.
  ApplyLockKeyStates(num, caps, scroll);
}

void HoldKeyWakes() {
  // This affects only the calling thread, through the thread-local flag.
  keyWakeHeld = true;
}

void ReleaseKeyWakes() {
  keyWakeHeld = false;
  // Wakes suppressed since HoldKeyWakes are collapsed into this single WakeProgram.
  if (keyWakeDeferred) {
    keyWakeDeferred = false;
    WakeProgram();
  }
}

}  // namespace runtime
