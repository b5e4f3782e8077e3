// Keyboard, INKEY$, the INPUT line editor and the mouse: the input side of the display
// subsystem.
//
// How the pieces meet:
// - Keys arrive on the display thread (freeglut callbacks through OnKeyboard/OnSpecial, the
//   X11 key hook through WindowKeyHook, or the scripted driver) and, for the lock keys, on
//   the frame thread (RecheckLockKeys). KeyPressed/KeyReleased turn them into the held-key
//   list, the BIOS keyboard buffer and status bytes in conventional memory, the scan-code
//   buffer, the key-hit queue and KEY(n) trap events.
// - The program thread reads: ReadInkey (INKEY$, INPUT, END's wait), NextKeyHit,
//   KeyDownQuery, ReadKeyboardPort, and the mouse functions.
// - Producers (display thread, frame thread, start-up) are serialised by one internal lock
//   that the program thread never takes except in ReadKeyboardPort. Producer/consumer words
//   (BIOS buffer head/tail, key-hit queue indices, held-key slots, mouse ring indices) are
//   atomics, so no reader ever sees a half-written entry.
//
// Invariants:
// - The BIOS buffer holds at most 15 keys; head and tail are 30, 32, ..., 60.
// - A key value never appears twice in the held-key list.
// - The key-hit queue and the mouse ring drop their oldest entry when full.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace runtime {

struct BasicString;

// ============================================================================================
// Key values
// ============================================================================================

// A key value: 1..255 a character (code page 437), scan x 256 a key without a character,
// 100000 and up the modifier, lock, keypad, Pause and Break keys.
using KeyCode = int32_t;

enum : KeyCode {
  KeyBackspace = 8,
  KeyTab = 9,
  KeyEnter = 13,
  KeyEscape = 27,
  KeyDeleteChar = 127,  // how the window delivers the Delete key on the character callback

  KeyF1 = 0x3B00,
  KeyF2 = 0x3C00,
  KeyF3 = 0x3D00,
  KeyF4 = 0x3E00,
  KeyF5 = 0x3F00,
  KeyF6 = 0x4000,
  KeyF7 = 0x4100,
  KeyF8 = 0x4200,
  KeyF9 = 0x4300,
  KeyF10 = 0x4400,
  KeyF11 = 0x8500,
  KeyF12 = 0x8600,
  KeyHome = 0x4700,
  KeyUp = 0x4800,
  KeyPageUp = 0x4900,
  KeyLeft = 0x4B00,
  KeyCentre = 0x4C00,
  KeyRight = 0x4D00,
  KeyEnd = 0x4F00,
  KeyDown = 0x5000,
  KeyPageDown = 0x5100,
  KeyInsert = 0x5200,
  KeyDelete = 0x5300,

  KeyPause = 100019,
  KeyPad0 = 100256,  // keypad digits 100256..100265
  KeyPadPoint = 100266,
  KeyPadSlash = 100267,
  KeyPadStar = 100268,
  KeyPadMinus = 100269,
  KeyPadPlus = 100270,
  KeyPadEnter = 100271,
  KeyBreakWithCtrl = 100296,  // acts as Break together with Ctrl
  KeyNumLock = 100300,
  KeyCapsLock = 100301,
  KeyScrollLock = 100302,
  KeyRightShift = 100303,
  KeyLeftShift = 100304,
  KeyRightCtrl = 100305,
  KeyLeftCtrl = 100306,
  KeyRightAlt = 100307,
  KeyLeftAlt = 100308,
  KeySysRq = 100317,
  KeyBreak = 100318,
  KeyPadCursorInsert = 200000,  // keypad keys in their cursor role 200000..200010:
  KeyPadCursorEnd,
  KeyPadCursorDown,
  KeyPadCursorPageDown,
  KeyPadCursorLeft,
  KeyPadCursorCentre,
  KeyPadCursorRight,
  KeyPadCursorHome,
  KeyPadCursorUp,
  KeyPadCursorPageUp,
  KeyPadCursorDelete,
  KeyMarkScrollLockOn = 200011,  // held-list marker: Scroll Lock is on (never typed)
  KeyMarkInsertOn = 200012,      // held-list marker: insert mode is on (never typed)
  KeyZero = 200013,              // stands for key value 0
};

// Modifier bits the window layer passes with a key, as glutGetModifiers reports them.
enum : int {
  KeyModifierShift = 1,
  KeyModifierCtrl = 2,
  KeyModifierAlt = 4,
};

// Lock keys for the platform's LockKeyToggled(which).
enum : int {
  LockNum = 0,
  LockCaps = 1,
  LockScroll = 2,
};

// ============================================================================================
// Key events (display thread; the driver and tests call them on any one thread at a time)
// ============================================================================================

// A key stored for the program, or a KEY(n) trap fired, wakes the program's waits at once. A
// caller that hands over several events in one go (the driver's typed-ahead keys) holds those
// wakes on its thread and releases them after the last event, so that the program finds all
// the keys in the buffer together, as it would had it been busy while they were typed.
void HoldKeyWakes();
void ReleaseKeyWakes();

// Character keys: key is the byte freeglut delivers, modifiers the KeyModifier* bits.
void OnKeyboard(unsigned char key, int modifiers);
void OnKeyboardUp(unsigned char key, int modifiers);
// Non-character keys by GLUT key number (GLUT_KEY_F1 = 1 ... 117 right Alt).
void OnSpecial(int key, int modifiers);
void OnSpecialUp(int key, int modifiers);
// Pause (100019) and Break (100318) from the window system's own key hook:
// direction > 0 press, else release. Other codes are ignored.
void WindowKeyHook(KeyCode code, int direction);

// Press and release processing of one key value.
void KeyPressed(KeyCode code);
void KeyReleased(KeyCode code);

// ============================================================================================
// Queries (program thread)
// ============================================================================================

// True when the key is held (with the keypad fallback for characters and cursor keys).
bool KeyIsDown(KeyCode code);
// The key-state function: -1 when KeyIsDown(code), else 0. code <= 0 raises error 5.
int32_t KeyDownQuery(KeyCode code);
// INKEY$: the next key of the BIOS buffer as a temporary string: one character, or CHR$(0)
// plus the scan code for a key without a character; "" when none (after a 1 ms sleep, so a
// loop that polls it does not burn a core) or while an error is pending.
BasicString* ReadInkey();
// The key-event function: next press (positive) or release (negative) key-hit value, 0 if none.
int32_t NextKeyHit();
// Port &H60: the oldest raw scan code (the front byte again when the buffer is empty).
uint8_t ReadKeyboardPort();
// Rewrites the BIOS status bytes 0x417, 0x418 and 0x496 from the held-key list.
void UpdateKeyboardStatusBytes();

// ============================================================================================
// Start-up and the frame thread
// ============================================================================================

// Start-up: fills the trap triggers, takes over the lock-key toggles of the window system
// (Num, Caps, Scroll Lock), then empties the key-hit queue and the BIOS buffer. Call after
// conventional memory exists, before the window opens.
void KeyboardStartup();
// Frame thread, every other pass: follows the lock-key toggles of the window system.
void RecheckLockKeys();
// The lock-key re-check with given toggle states (RecheckLockKeys reads them from the
// window system): adds or removes Scroll Lock's marker, presses or releases Caps and Num Lock.
void ApplyLockKeyStates(bool numOn, bool capsOn, bool scrollOn);
// Tests: forgets every key state (held list, queues, scan codes, traps, pause, BIOS buffer).
void KeyboardReset();

// ============================================================================================
// Key events
// ============================================================================================

// Set after every key press (display/frame thread, relaxed); SLEEP clears it and waits for it.
extern std::atomic<int32_t> keyEventFlag;

// ============================================================================================
// INPUT
// ============================================================================================

// Type word bits of an INPUT target.
enum : uint32_t {
  InputTypeString = 0x40000000,
  InputTypeFloat = 0x20000000,
  InputTypeUnsigned = 0x10000000,
  InputTypeKeep = 0x01000000,  // do not clear the variable at the start
  InputTypeArrayElement = 0x00800000,
  InputTypeLineMode = 0x00000200,  // with the string bit on target 1: LINE INPUT
  InputTypeSizeMask = 0x000001FF,  // bits: 8/16/32/64 integers; 32/64/256 floating point
};

// One INPUT target: the variable's address and its type word. Build it with the helpers:
//   InputStatement({InputTarget::Single(&load)}, 1);
//   InputStatement({InputTarget::Integer(&n), InputTarget::String(&name)}, 0);
//   InputStatement({InputTarget::LineString(&line)}, 1);   // LINE INPUT
struct InputTarget {
  void* address = nullptr;  // the variable (a BasicString for strings)
  uint32_t typeWord = 0;    // InputType* bits | size in bits

  static InputTarget Byte(int8_t* v) { return {v, 8}; }
  static InputTarget UnsignedByte(uint8_t* v) { return {v, InputTypeUnsigned | 8}; }
  static InputTarget Integer(int16_t* v) { return {v, 16}; }
  static InputTarget UnsignedInteger(uint16_t* v) { return {v, InputTypeUnsigned | 16}; }
  static InputTarget Long(int32_t* v) { return {v, 32}; }
  static InputTarget UnsignedLong(uint32_t* v) { return {v, InputTypeUnsigned | 32}; }
  static InputTarget Integer64(int64_t* v) { return {v, 64}; }
  static InputTarget UnsignedInteger64(uint64_t* v) { return {v, InputTypeUnsigned | 64}; }
  static InputTarget Single(float* v) { return {v, InputTypeFloat | 32}; }
  static InputTarget Double(double* v) { return {v, InputTypeFloat | 64}; }
  static InputTarget Extended(long double* v) { return {v, InputTypeFloat | 256}; }
  static InputTarget String(BasicString* v) { return {v, InputTypeString}; }
  static InputTarget LineString(BasicString* v) { return {v, InputTypeString | InputTypeLineMode}; }
};

// INPUT / LINE INPUT: reads one edited line into the targets. newlineAfter 1 moves to the
// next line after Enter, 0 leaves the cursor after the text. Prints no prompt. Returns at
// Enter, at once when an error is pending, and when the program is stopping.
void InputStatement(std::initializer_list<InputTarget> targets, int32_t newlineAfter);
void InputStatement(const InputTarget* targets, int32_t count, int32_t newlineAfter);

// ============================================================================================
// Mouse
// ============================================================================================

// Window callbacks (display thread). button: GLUT number 0 left, 1 middle, 2 right, 4 and 5
// the wheel buttons (others count as left); state 0 down, 1 up. Positions in window pixels.
// The wheel callback: direction > 0 is a turn up (button 4), < 0 down (button 5).
void OnMouseButton(int button, int state, int x, int y);
void OnMouseMotion(int x, int y);
void OnMouseWheel(int wheel, int direction, int x, int y);
// Relative movement from the window system's raw motion (XInput2).
void OnMouseRawMotion(int dx, int dy);

// Program thread: step through the ring and read the current entry.
int32_t NextMouseEvent();  // -1 when a new entry became current, 0 when none
float MouseX();            // page x (graphics), or the fractional text column
float MouseY();
int32_t MouseButton(int32_t n);  // 1 left, 2 right, 3 middle: -1 down, 0 up
int32_t MouseWheel();            // -1 up, 1 down, 0 none
int32_t MouseMoveX();
int32_t MouseMoveY();

// Per-device records for the generic input-device functions: off until the device list
// is built (EnableMouseDeviceRecords).
void EnableMouseDeviceRecords();
struct MouseDeviceRecord {
  uint8_t buttons[3] = {0, 0, 0};  // left, middle, right: 1 down
  float axisX = 0;                 // -1 .. 1 across the frame
  float axisY = 0;
  float wheel = 0;        // -1 up, 1 down, 0 rest
  uint64_t sequence = 0;  // event sequence number, shared by all devices
};
// Number of records held and a copy of record i (0 = oldest). Program thread.
int32_t MouseDeviceRecordCount();
MouseDeviceRecord MouseDeviceRecordAt(int32_t i);

// Tests: empties the mouse ring and the device records.
void MouseReset();

}  // namespace runtime
