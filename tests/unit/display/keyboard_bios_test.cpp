// The BIOS keyboard buffer, INKEY$, Pause and Break as the window delivers keys.
#include <atomic>
#include <thread>

#include "keyboard_fixture.h"
#include "platform/platform.h"

using namespace runtime;

namespace {

constexpr int kGlutF1 = 1;
constexpr int kGlutLeftShift = 112;
constexpr int kGlutLeftCtrl = 114;
constexpr int kGlutLeftAlt = 116;

struct CellCase {
  const char* name;
  int holdSpecial;    // GLUT special key held around the key (0 none)
  int modifiers;      // glutGetModifiers during the key
  bool special;       // the key is a special key
  int key;            // character byte or GLUT special number
  uint8_t character;  // expected first cell
  uint8_t scan;
  std::string inkey;  // expected INKEY$
};

class BiosCellTest : public KeyboardTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(BiosCellTest, StoresCellAndInkeyReturnsIt) {
  const CellCase& c = GetParam();
  if (c.holdSpecial != 0) OnSpecial(c.holdSpecial, 0);
  if (c.special) {
    OnSpecial(c.key, c.modifiers);
    OnSpecialUp(c.key, c.modifiers);
  } else {
    OnKeyboard(static_cast<unsigned char>(c.key), c.modifiers);
    OnKeyboardUp(static_cast<unsigned char>(c.key), c.modifiers);
  }
  if (c.holdSpecial != 0) OnSpecialUp(c.holdSpecial, 0);
  EXPECT_EQ(conventionalMemory[0x41A], 30);
  EXPECT_EQ(conventionalMemory[0x41C], 32);
  EXPECT_EQ(conventionalMemory[0x41E], c.character);
  EXPECT_EQ(conventionalMemory[0x41F], c.scan);
  EXPECT_EQ(Inkey(), c.inkey);
  EXPECT_EQ(Inkey(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, BiosCellTest,
    ::testing::Values(
        CellCase{"a", 0, 0, false, 'a', 97, 30, "a"},
        CellCase{"ShiftA", kGlutLeftShift, 1, false, 'A', 65, 30, "A"},
        CellCase{"CtrlA", kGlutLeftCtrl, 2, false, 1, 1, 30, "\x01"},
        CellCase{"AltA", kGlutLeftAlt, 4, false, 'a', 0, 30, std::string("\0\x1e", 2)},
        CellCase{"F1", 0, 0, true, kGlutF1, 0, 59, std::string("\0;", 2)},
        CellCase{"ShiftF1", kGlutLeftShift, 1, true, kGlutF1, 0, 84, std::string("\0T", 2)},
        CellCase{"Esc", 0, 0, false, 27, 27, 1, "\x1b"},
        CellCase{"Enter", 0, 0, false, 13, 13, 28, "\r"},
        CellCase{"CtrlEnter", kGlutLeftCtrl, 2, false, 10, 10, 28, "\n"},
        CellCase{"Delete", 0, 0, false, 127, 0, 83, std::string("\0S", 2)},
        CellCase{"ShiftTab", kGlutLeftShift, 1, false, 9, 0, 15, std::string("\0\x0f", 2)},
        CellCase{"Up", 0, 0, true, 101, 0, 72, std::string("\0H", 2)},
        CellCase{"CtrlHome", kGlutLeftCtrl, 2, true, 106, 0, 0x77, std::string("\0w", 2)},
        CellCase{"F12", 0, 0, true, 12, 0, 0x86, std::string("\0\x86", 2)},
        CellCase{"AltF12", kGlutLeftAlt, 4, true, 12, 0, 0x8C, std::string("\0\x8c", 2)},
        CellCase{"CodePage437", 0, 0, false, 0x82, 0x82, 0, "\x82"}),
    [](const ::testing::TestParamInfo<CellCase>& p) { return p.param.name; });

TEST_F(KeyboardTest, CombinationWithoutTranslationStoresNothing) {
  OnSpecial(kGlutLeftCtrl, 0);
  TypeChar('1', 2);  // Ctrl+1 gives nothing on a PC keyboard
  OnSpecialUp(kGlutLeftCtrl, 0);
  EXPECT_EQ(Inkey(), "");
  EXPECT_EQ(NextKeyHit(), KeyLeftCtrl);
  EXPECT_EQ(NextKeyHit(), '1');  // the key-hit queue still sees it
}

TEST_F(KeyboardTest, SixteenKeysTypedAheadGiveFifteen) {
  TypeText("abcdefghijklmnop");
  EXPECT_EQ(DrainInkey(), "abcdefghijklmno");
  EXPECT_EQ(Inkey(), "");
  // The buffer wraps around and keeps working.
  TypeText("qrstuvwxyz0123456789");
  EXPECT_EQ(DrainInkey(), "qrstuvwxyz01234");
}

TEST_F(KeyboardTest, BufferPointersFromTheProgramAreRepairedNotFollowed) {
  conventionalMemory[0x41A] = 200;  // a POKE with nonsense
  conventionalMemory[0x41C] = 7;
  EXPECT_EQ(Inkey(), "");
  TypeChar('z');
  EXPECT_EQ(Inkey(), "z");
}

TEST_F(KeyboardTest, PauseThenAKeyOnlyResumes) {
  WindowKeyHook(KeyPause, 1);
  WindowKeyHook(KeyPause, 0);
  EXPECT_EQ(pauseFlag.load() & 1, 1);
  EXPECT_NE(eventPending.load(), 0);
  TypeChar('x');
  EXPECT_EQ(pauseFlag.load() & 1, 0);
  EXPECT_EQ(Inkey(), "");
  TypeChar('y');
  EXPECT_EQ(Inkey(), "y");
}

TEST_F(KeyboardTest, CtrlNumLockPauses) {
  OnSpecial(kGlutLeftCtrl, 0);
  KeyPressed(KeyNumLock);
  EXPECT_EQ(pauseFlag.load() & 1, 1);
}

struct BreakCase {
  const char* name;
  int32_t intercepted;
  uint8_t stop;
  uint32_t exitBits;
};
class BreakTest : public KeyboardTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BreakTest, CtrlBreak) {
  exitIntercepted.store(GetParam().intercepted);
  OnSpecial(kGlutLeftCtrl, 0);
  WindowKeyHook(KeyBreak, 1);
  WindowKeyHook(KeyBreak, 0);
  OnSpecialUp(kGlutLeftCtrl, 0);
  EXPECT_EQ(stopRequested.load(), GetParam().stop);
  EXPECT_EQ(exitRequests.load(), GetParam().exitBits);
  EXPECT_EQ(Inkey(), "");
}

INSTANTIATE_TEST_SUITE_P(Intercept, BreakTest,
                         ::testing::Values(BreakCase{"NotIntercepted", 0, 1, 0},
                                           BreakCase{"Intercepted", 1, 0, 2}),
                         [](const ::testing::TestParamInfo<BreakCase>& i) { return i.param.name; });

TEST_F(KeyboardTest, CtrlScrollLockIsBreak) {
  OnSpecial(kGlutLeftCtrl, 0);
  KeyPressed(KeyScrollLock);
  EXPECT_EQ(stopRequested.load(), 1);
}

TEST_F(KeyboardTest, WindowKeyHookIgnoresOtherKeys) {
  WindowKeyHook('a', 1);
  EXPECT_EQ(Inkey(), "");
}

TEST_F(KeyboardTest, AltEnterIsSwallowed) {
  OnSpecial(kGlutLeftAlt, 0);
  TypeChar(13, 4);
  OnSpecialUp(kGlutLeftAlt, 0);
  EXPECT_EQ(Inkey(), "");
}

TEST_F(KeyboardTest, InkeyIsEmptyWhileAnErrorIsPending) {
  TypeChar('a');
  errorState.pendingError.store(5);
  EXPECT_EQ(Inkey(), "");
  errorState.pendingError.store(0);
  EXPECT_EQ(Inkey(), "a");
}

TEST_F(KeyboardTest, StartupLeavesNoKeysBehind) {
  TypeText("abc");
  KeyboardStartup();
  EXPECT_EQ(Inkey(), "");
  EXPECT_EQ(NextKeyHit(), 0);
  EXPECT_EQ(conventionalMemory[0x41A], 30);
  EXPECT_EQ(conventionalMemory[0x41C], 30);
}

// The display thread types while the program thread reads: every key arrives once, in order.
TEST_F(KeyboardTest, ProducerAndConsumerThreadsLoseNothing) {
  constexpr int kKeys = 3000;
  std::thread producer([&] {
    for (int i = 0; i < kKeys; ++i) {
      for (;;) {
        uint8_t head = std::atomic_ref<uint8_t>(conventionalMemory[0x41A]).load();
        uint8_t tail = std::atomic_ref<uint8_t>(conventionalMemory[0x41C]).load();
        uint8_t next = tail + 2 >= 62 ? 30 : tail + 2;
        if (next != head) break;
        Sleep(0);
      }
      TypeChar(static_cast<unsigned char>('a' + i % 26));
    }
  });
  int received = 0;
  bool inOrder = true;
  const int64_t deadline = MillisecondClock() + 60000;
  while (received < kKeys && MillisecondClock() < deadline) {
    std::string k = Inkey();
    if (k.empty()) continue;
    if (k[0] != static_cast<char>('a' + received % 26)) inOrder = false;
    ++received;
  }
  producer.join();
  EXPECT_EQ(received, kKeys);
  EXPECT_TRUE(inOrder);
}

// A stored key counts the program's wake word up (its waits end at once); a held batch counts it
// up once, at the release, after every key of the batch is in the buffer. A key that stores
// nothing (a release, a swallowed key) does not wake the program.
TEST_F(KeyboardTest, StoredKeysWakeTheProgramAndABatchWakesItOnce) {
  int32_t seen = programWake.load();
  OnKeyboardUp('x', 0);
  EXPECT_EQ(programWake.load(), seen) << "a release stores nothing";
  TypeChar('a');
  EXPECT_NE(programWake.load(), seen) << "a stored key wakes the program";

  seen = programWake.load();
  HoldKeyWakes();
  TypeText("bc");
  EXPECT_EQ(programWake.load(), seen) << "held until the batch is in";
  ReleaseKeyWakes();
  EXPECT_EQ(programWake.load(), seen + 1) << "one wake for the batch";
  EXPECT_EQ(DrainInkey(), "abc");

  seen = programWake.load();
  HoldKeyWakes();
  ReleaseKeyWakes();
  EXPECT_EQ(programWake.load(), seen) << "an empty batch wakes nobody";

  // A waiting program thread is released by the key, long before its wait would end.
  seen = programWake.load();
  const int64_t start = MillisecondClock();
  std::thread program([&] { WaitForProgramWake(seen, 60000); });
  TypeChar('d');
  program.join();
  EXPECT_LT(MillisecondClock() - start, 30000) << "the wait ran to its end: the key woke nobody";
  EXPECT_EQ(DrainInkey(), "d");
}

}  // namespace
