// Keyboard state beyond the BIOS buffer: status bytes, held keys, the key-hit queue, traps,
// function-key texts, the scan-code port and the lock keys.
#include <vector>

#include "keyboard_fixture.h"

using namespace runtime;

namespace {

// One parameter row: the modifier keys to press, in order, and the three status bytes expected
// while all of them are held; name also becomes the instance's suffix.
struct StatusCase {
  const char* name;
  std::vector<KeyCode> pressed;  // pressed in order, still held
  // Expected values of conventionalMemory at offsets 0x417, 0x418 and 0x496 while the keys are
  // down.
  uint8_t b417, b418, b496;
};
// Joins the keyboard fixture with a StatusCase parameter, so each row below runs as its own test.
class StatusBytesTest : public KeyboardTest, public ::testing::WithParamInterface<StatusCase> {};

// Presses every key of the row, checks the three bytes, then releases them all. 0x417 and 0x418
// must fall back to zero. 0x496 keeps 0x10, which every row shows even with no right-hand key
// held.
TEST_P(StatusBytesTest, AfterModifierPresses) {
  for (KeyCode k : GetParam().pressed) KeyPressed(k);
  EXPECT_EQ(conventionalMemory[0x417], GetParam().b417);
  EXPECT_EQ(conventionalMemory[0x418], GetParam().b418);
  EXPECT_EQ(conventionalMemory[0x496], GetParam().b496);
  for (KeyCode k : GetParam().pressed) KeyReleased(k);
  EXPECT_EQ(conventionalMemory[0x417], 0);
  EXPECT_EQ(conventionalMemory[0x418], 0);
  EXPECT_EQ(conventionalMemory[0x496], 0x10);
}

// Left Ctrl and left Alt set a bit in both 0x417 and 0x418, while the right-hand ones set 0x417
// plus a bit in 0x496. CtrlAltShift adds these up: 0x417 = 0x02 | 0x04 | 0x08 = 0x0E, 0x418 holds
// only left Alt's 0x02, and 0x496 = 0x10 | 0x01 from right Ctrl. The last argument names each
// instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Modifiers, StatusBytesTest,
    ::testing::Values(
        StatusCase{"LeftShift", {KeyLeftShift}, 0x02, 0x00, 0x10},
        StatusCase{"RightShift", {KeyRightShift}, 0x01, 0x00, 0x10},
        StatusCase{"LeftCtrl", {KeyLeftCtrl}, 0x04, 0x01, 0x10},
        StatusCase{"RightCtrl", {KeyRightCtrl}, 0x04, 0x00, 0x11},
        StatusCase{"LeftAlt", {KeyLeftAlt}, 0x08, 0x02, 0x10},
        StatusCase{"RightAlt", {KeyRightAlt}, 0x08, 0x00, 0x12},
        StatusCase{"CtrlAltShift", {KeyLeftShift, KeyRightCtrl, KeyLeftAlt}, 0x0E, 0x02, 0x11},
        StatusCase{"CapsLock", {KeyCapsLock}, 0x40, 0x00, 0x10},
        StatusCase{"NumLock", {KeyNumLock}, 0x20, 0x00, 0x10}),
    [](const ::testing::TestParamInfo<StatusCase>& i) { return i.param.name; });

// The GLUT special-key path reaches the same bytes as KeyPressed. Left Shift's 0x02 plus right
// Ctrl's 0x04 give 0x06 in 0x417, and right Ctrl adds 0x01 to 0x496's 0x10, giving 0x11.
TEST_F(KeyboardTest, GlutModifierKeysReachTheStatusBytes) {
  OnSpecial(112, 0);  // left Shift
  OnSpecial(115, 0);  // right Ctrl
  EXPECT_EQ(conventionalMemory[0x417], 0x06);
  EXPECT_EQ(conventionalMemory[0x496], 0x11);
  OnSpecialUp(112, 0);
  OnSpecialUp(115, 0);
  EXPECT_EQ(conventionalMemory[0x417], 0x00);
}

// The 0x80 bit of 0x418 marks Ins as held, and a press toggles insert mode in 0x417 only when that
// bit was clear, so the repeated press leaves 0x417 alone. Every press, the repeat included, still
// puts its two-byte code in the buffer, which is why three pairs are drained.
TEST_F(KeyboardTest, InsToggleAndHeldBit) {
  KeyPressed(KeyInsert);
  EXPECT_EQ(conventionalMemory[0x417], 0x80);  // insert mode on
  EXPECT_EQ(conventionalMemory[0x418], 0x80);  // Ins held
  KeyPressed(KeyInsert);                       // auto-repeat does not toggle again
  EXPECT_EQ(conventionalMemory[0x417], 0x80);
  KeyReleased(KeyInsert);
  EXPECT_EQ(conventionalMemory[0x417], 0x80);
  EXPECT_EQ(conventionalMemory[0x418], 0x00);
  KeyPressed(KeyInsert);
  KeyReleased(KeyInsert);
  EXPECT_EQ(conventionalMemory[0x417], 0x00);  // second press: insert mode off
  // The length is passed explicitly because the expected text contains NUL bytes.
  EXPECT_EQ(DrainInkey(), std::string("\0R\0R\0R", 6));
}

// Scroll Lock follows the Ins pattern: 0x10 in 0x417 flips on each fresh press, and 0x10 in 0x418
// is set only while the key is held.
TEST_F(KeyboardTest, ScrollLockKeyTogglesItsState) {
  KeyPressed(KeyScrollLock);
  EXPECT_EQ(conventionalMemory[0x417], 0x10);
  EXPECT_EQ(conventionalMemory[0x418], 0x10);
  KeyReleased(KeyScrollLock);
  EXPECT_EQ(conventionalMemory[0x417], 0x10);
  KeyPressed(KeyScrollLock);
  KeyReleased(KeyScrollLock);
  EXPECT_EQ(conventionalMemory[0x417], 0x00);
}

// ApplyLockKeyStates sets the lock bits from outside, without a key event. All three on give 0x70.
// The second argument alone gives 0x40, the Caps Lock bit of the parameter table. A lock that is
// on also answers KeyDownQuery as held (-1).
TEST_F(KeyboardTest, LockKeyRecheckFollowsTheWindowSystem) {
  ApplyLockKeyStates(true, true, true);
  EXPECT_EQ(conventionalMemory[0x417], 0x70);
  EXPECT_EQ(KeyDownQuery(KeyCapsLock), -1);
  EXPECT_EQ(KeyDownQuery(KeyNumLock), -1);
  ApplyLockKeyStates(false, true, false);
  EXPECT_EQ(conventionalMemory[0x417], 0x40);
  EXPECT_EQ(KeyDownQuery(KeyNumLock), 0);
  ApplyLockKeyStates(false, false, false);
  EXPECT_EQ(conventionalMemory[0x417], 0x00);
  // None of the three calls reached the buffer, so Inkey finds it empty.
  EXPECT_EQ(Inkey(), "");  // lock keys never reach the buffer
}

// The key-hit queue keeps arrival order, with presses as positive values and releases as
// negatives. TypeChar queues both 'a' and -'a', while OnSpecial queues only the press. Keypad 4 in
// its digit role is reported as '4', and keypad Home as KeyHome. 0 means the queue is empty.
TEST_F(KeyboardTest, KeyHitQueueHasPressesAndReleases) {
  TypeChar('a');
  OnSpecial(101, 0);  // Up
  KeyPressed(KeyPad0 + 4);
  KeyReleased(KeyPad0 + 4);
  KeyPressed(KeyPadCursorHome);
  EXPECT_EQ(NextKeyHit(), 'a');
  EXPECT_EQ(NextKeyHit(), -'a');
  EXPECT_EQ(NextKeyHit(), KeyUp);
  EXPECT_EQ(NextKeyHit(), '4');
  EXPECT_EQ(NextKeyHit(), -'4');
  EXPECT_EQ(NextKeyHit(), KeyHome);
  EXPECT_EQ(NextKeyHit(), 0);
}

// 8200 presses cycle through ten key values, but only 8191 come back, so the nine oldest were
// dropped. The oldest survivor is press 9, i.e. KeyF1 + (9 % 10) * 0x100.
TEST_F(KeyboardTest, FullKeyHitQueueDropsTheOldest) {
  for (int i = 0; i < 8200; ++i) KeyPressed(KeyF1 + (i % 10) * 0x100);
  int count = 0;
  int32_t first = NextKeyHit();
  ++count;
  while (NextKeyHit() != 0) ++count;
  EXPECT_EQ(count, 8191);
  EXPECT_EQ(first, KeyF1 + ((8200 - 8191) % 10) * 0x100);
}

// Shift stays held from here to the end of the test. A shifted keypad digit yields the cursor code
// instead of the digit. Keypad Enter still yields a carriage return, and the centre key a zero
// byte followed by its scan.
TEST_F(KeyboardTest, KeypadKeysAndTheirCharacters) {
  KeyPressed(KeyPad0 + 7);  // Num Lock role: a digit
  EXPECT_EQ(Inkey(), "7");
  KeyPressed(KeyPadCursorHome);  // cursor role
  EXPECT_EQ(Inkey(), std::string("\0G", 2));
  KeyPressed(KeyLeftShift);
  KeyPressed(KeyPad0 + 7);  // keypad with Shift: the cursor key
  EXPECT_EQ(Inkey(), std::string("\0G", 2));
  KeyPressed(KeyPadEnter);
  EXPECT_EQ(Inkey(), "\r");
  KeyPressed(KeyCentre);  // the centre key has no translation: its scan only
  EXPECT_EQ(Inkey(), std::string("\0L", 2));
}

// A query matches a held key by either of its names. Held keypad 5 answers both '5' and KeyPad0 +
// 5, keypad cursor-up answers KeyUp, and keypad Enter answers 13. -1 means down and 0 means up,
// and none of these raise an error.
TEST_F(KeyboardTest, KeyDownQueryWithKeypadFallback) {
  KeyPressed(KeyPad0 + 5);
  EXPECT_EQ(KeyDownQuery('5'), -1);
  EXPECT_EQ(KeyDownQuery(KeyPad0 + 5), -1);
  KeyPressed(KeyPadCursorUp);
  EXPECT_EQ(KeyDownQuery(KeyUp), -1);
  EXPECT_EQ(KeyDownQuery(KeyDown), 0);
  KeyPressed(KeyPadEnter);
  EXPECT_EQ(KeyDownQuery(13), -1);
  EXPECT_EQ(KeyDownQuery('6'), 0);
  EXPECT_EQ(errorState.pendingError.load(), 0u);
}

// Both zero and a negative key return 0 and record error 5; the error is cleared between the two
// calls so the second is checked on its own.
TEST_F(KeyboardTest, KeyDownQueryOfZeroOrLessIsError5) {
  EXPECT_EQ(KeyDownQuery(0), 0);
  EXPECT_EQ(errorState.pendingError.load(), 5u);
  errorState.pendingError.store(0);
  EXPECT_EQ(KeyDownQuery(-3), 0);
  EXPECT_EQ(errorState.pendingError.load(), 5u);
}

// The held set keeps one entry per key, so a single release clears 'q' even after an auto-repeat.
TEST_F(KeyboardTest, HeldKeysFollowPressAndRelease) {
  OnKeyboard('q', 0);
  EXPECT_TRUE(KeyIsDown('q'));
  OnKeyboard('q', 0);  // auto-repeat: still one entry
  OnKeyboardUp('q', 0);
  EXPECT_FALSE(KeyIsDown('q'));
  KeyPressed(0);  // key value 0 is held as 200013
  EXPECT_TRUE(KeyIsDown(KeyZero));
}

// Repeated presses put the press scan 30 into the port only once, and the release adds 30 + 128 =
// 158. A later OnSpecial(112) then gives 42.
TEST_F(KeyboardTest, ScanCodePortRepeatsAreNotDoubled) {
  OnKeyboard('a', 0);
  OnKeyboard('a', 0);  // auto-repeat
  OnKeyboard('a', 0);
  OnKeyboardUp('a', 0);
  EXPECT_EQ(ReadKeyboardPort(), 30);
  EXPECT_EQ(ReadKeyboardPort(), 30 + 128);
  EXPECT_EQ(ReadKeyboardPort(), 30 + 128);  // empty: the front byte again
  OnSpecial(112, 0);
  EXPECT_EQ(ReadKeyboardPort(), 42);
}

TEST_F(KeyboardTest, ScanCodePortStartsWith0x81) {
  EXPECT_EQ(ReadKeyboardPort(), 0x81);
}

// Empty on purpose: only its address is stored, so that the trap has a handler.
void TrapHandler() {}

// With a handler and state 1, every F1 press is counted (two presses give pendingCount 2) and
// eventPending is raised. The key is then swallowed: nothing reaches either the buffer or the hit
// queue. Untrapped F2 still types zero followed by '<'.
TEST_F(KeyboardTest, KeyTrapByValueConsumesPressAndRelease) {
  keyTraps[1].handler.store(&TrapHandler);
  keyTraps[1].state.store(1);
  TypeSpecial(1);  // F1
  TypeSpecial(1);
  EXPECT_EQ(keyTraps[1].pendingCount.load(), 2);
  EXPECT_NE(eventPending.load(), 0);
  EXPECT_EQ(Inkey(), "");
  EXPECT_EQ(NextKeyHit(), 0);  // neither presses nor releases reach the queue
  TypeSpecial(2);              // F2 has no trap
  EXPECT_EQ(Inkey(), std::string("\0<", 2));
}

// Under state 2 both the keypad 4 press and the Left press reach trap 12, yet the count stays at
// 1.
TEST_F(KeyboardTest, StoppedTrapRemembersOneEvent) {
  keyTraps[12].handler.store(&TrapHandler);
  keyTraps[12].state.store(2);
  KeyPressed(KeyPad0 + 4);  // the keypad 4 is Left's alternative
  KeyPressed(KeyLeft);
  EXPECT_EQ(keyTraps[12].pendingCount.load(), 1);
}

// Trap 15 matches scan 30 only with shift flags 4. Plain 'a' is neither counted nor swallowed.
// With 114 held, TypeChar(1, 2) is counted once and kept out of the buffer.
TEST_F(KeyboardTest, UserDefinedTrapByScanCodeAndShiftFlags) {
  keyTraps[15].handler.store(&TrapHandler);
  keyTraps[15].state.store(1);
  keyTraps[15].scanCode.store(30);   // A
  keyTraps[15].shiftFlags.store(4);  // with Ctrl
  TypeChar('a');
  EXPECT_EQ(keyTraps[15].pendingCount.load(), 0);
  EXPECT_EQ(Inkey(), "a");
  OnSpecial(114, 0);
  TypeChar(1, 2);
  OnSpecialUp(114, 0);
  EXPECT_EQ(keyTraps[15].pendingCount.load(), 1);
  EXPECT_EQ(Inkey(), "");
}

// The text stored for F2 is typed in place of F2's own code, all four characters in order. It is
// cleared afterwards so later tests see no text.
TEST_F(KeyboardTest, FunctionKeyTextIsTypedInstead) {
  BasicString* text = NewStringCopy("RUN\r", 4, false);
  keyTraps[2].text.store(text);
  TypeSpecial(2);  // F2
  EXPECT_EQ(DrainInkey(), "RUN\r");
  keyTraps[2].text.store(nullptr);
}

// Trap 20 fires on 'x' and types "xx". Those two x's must not expand again, otherwise every x
// typed from the text would start a new expansion.
TEST_F(KeyboardTest, FunctionKeyTextCannotTriggerItself) {
  keyTraps[20].trigger.store('x');
  BasicString* text = NewStringCopy("xx", 2, false);
  keyTraps[20].text.store(text);
  TypeChar('x');
  EXPECT_EQ(DrainInkey(), "xx");
  keyTraps[20].text.store(nullptr);
}

// Rows up to 255 are indexed by character, and later rows by 256 plus an offset. variant[2] and
// variant[3] hold alternative codes, and the loop checks that variant[5] and variant[6] are zero
// in every row.
TEST_F(KeyboardTest, KeyTableRowsMatchTheKeyboard) {
  EXPECT_EQ(keyTable[int{'q'}].scan, 16);
  EXPECT_EQ(keyTable[int{'Q'}].variant[2], 17);
  EXPECT_EQ(keyTable[int{'@'}].variant[2], 0x0300);
  EXPECT_EQ(keyTable[256 + 0x44].variant[3], 0x7100);  // Alt+F10
  EXPECT_EQ(keyTable[256 + 0x85].scan, 87);            // F11
  EXPECT_EQ(keyTable[527].variant[3], 0xA600);         // Alt + keypad Enter
  for (int i = 0; i < kKeyTableSize; ++i) {
    EXPECT_EQ(keyTable[i].variant[5], 0) << i;
    EXPECT_EQ(keyTable[i].variant[6], 0) << i;
  }
}

}  // namespace
