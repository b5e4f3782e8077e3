// LOCK and UNLOCK: byte ranges that hold between two opens of one file in this process.
#include <fcntl.h>

#include "ground/error_codes.h"
#include "host_fixture.h"

using namespace runtime;

namespace {

// A 1000-byte file plus a probe descriptor opened outside the runtime. Open-file-description locks
// belong to each open, so the probe conflicts with the runtime's opens even within this process.
class LockTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    WriteFile("f", std::string(1000, 'x'));
    probe = open(Path("f").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(probe, 0);
  }
  void TearDown() override {
    close(probe);
    FileTest::TearDown();
  }
  // True when a third open (the probe) would be refused a write lock on byte b.
  bool Locked(int64_t b) const {
    // F_OFD_GETLK sets l_type to F_UNLCK when nothing conflicts. The probe holds no locks itself,
    // so any conflict comes from the runtime's opens.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = b;
    lock.l_len = 1;
    EXPECT_EQ(fcntl(probe, F_OFD_GETLK, &lock), 0);
    return lock.l_type != F_UNLCK;
  }
  int probe = -1;
};

// On a binary open, LOCK 1 TO 10 covers bytes 0-9. The other open is refused byte 5 but gets byte
// 11, and after the unlock it gets byte 5. A lock of 100 alone covers byte 99, and closing open 1
// frees it.
TEST_F(LockTest, ALockedRangeRefusesTheOtherOpenUntilUnlockOrClose) {
  ASSERT_EQ(Open("f", kBinary, 1), 0u);
  ASSERT_EQ(Open("f", kBinary, 2), 0u);
  LockStatement(1, 1, 10, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(TakeError(), 0u);
  LockStatement(2, 5, 0, kLockFirstGiven);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kPermissionDenied));
  LockStatement(2, 11, 0, kLockFirstGiven);
  EXPECT_EQ(TakeError(), 0u) << "byte 10 lies outside bytes 0-9";
  UnlockStatement(1, 1, 10, kLockFirstGiven | kLockLastGiven);
  EXPECT_EQ(TakeError(), 0u);
  LockStatement(2, 5, 0, kLockFirstGiven);
  EXPECT_EQ(TakeError(), 0u);

  LockStatement(1, 100, 0, kLockFirstGiven);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_TRUE(Locked(99));
  CloseStatement(1, kCloseNumberGiven);
  EXPECT_FALSE(Locked(99));
  LockStatement(2, 100, 0, kLockFirstGiven);
  EXPECT_EQ(TakeError(), 0u) << "CLOSE frees the locks of its open";
}

TEST_F(LockTest, RangesByModeAndPassedBits) {
  struct Row {
    int32_t mode;
    int64_t recordLength;
    int64_t first, last;
    uint32_t passed;
    int64_t lockedFirst, lockedLast;  // -1: to the end
  };
  // A random open locks whole records: record r covers (r - 1) * len to r * len - 1, so record 3
  // of 100 bytes is 200-299. With only last given, the range starts at record 1; with neither, it
  // runs to the end. A binary open counts bytes from 1, while Input and Append ignore the range.
  const Row rows[] = {
      {kRandom, 100, 3, 0, kLockFirstGiven, 200, 299},                   // one record
      {kRandom, 100, 2, 4, kLockFirstGiven | kLockLastGiven, 100, 399},  // records 2 to 4
      {kRandom, 100, 0, 2, kLockLastGiven, 0, 199},                      // up to record 2
      {kRandom, 100, 0, 0, 0, 0, -1},                                    // the whole file
      {kBinary, 0, 5, 0, kLockFirstGiven, 4, 4},                         // one byte
      {kBinary, 0, 5, 8, kLockFirstGiven | kLockLastGiven, 4, 7},        // bytes 5 to 8
      {kBinary, 0, 0, 8, kLockLastGiven, 0, 7},
      {kInput, 0, 5, 8, kLockFirstGiven | kLockLastGiven, 0, -1},  // sequential files lock whole
      {kAppend, 0, 5, 0, kLockFirstGiven, 0, -1},
  };
  for (const Row& row : rows) {
    if (row.mode == kRandom) {
      ASSERT_EQ(OpenLen("f", row.mode, 1, row.recordLength), 0u);
    } else {
      ASSERT_EQ(Open("f", row.mode, 1), 0u);
    }
    LockStatement(1, row.first, row.last, row.passed);
    EXPECT_EQ(TakeError(), 0u);
    // A lock that runs to the end is checked at byte 5000, past the 1000 bytes written.
    const int64_t last = row.lockedLast == -1 ? 5000 : row.lockedLast;
    // The byte before the range is checked only when it exists.
    if (row.lockedFirst > 0) {
      EXPECT_FALSE(Locked(row.lockedFirst - 1)) << row.mode << " " << row.first;
    }
    EXPECT_TRUE(Locked(row.lockedFirst)) << row.mode << " " << row.first;
    EXPECT_TRUE(Locked(last)) << row.mode << " " << row.first;
    if (row.lockedLast != -1) {
      EXPECT_FALSE(Locked(last + 1)) << row.mode << " " << row.first;
    }
    UnlockStatement(1, row.first, row.last, row.passed);
    EXPECT_EQ(TakeError(), 0u);
    EXPECT_FALSE(Locked(row.lockedFirst)) << row.mode << " " << row.first;
    CloseStatement(1, kCloseNumberGiven);
  }
}

TEST_F(LockTest, LockErrors) {
  ASSERT_EQ(OpenLen("f", kRandom, 1, 100), 0u);
  struct Row {
    bool unlock;
    int64_t first, last;
    uint32_t passed;
    uint32_t error;
  };
  // The rows run in order on one open, so the later rows depend on the lock of records 1-2. For
  // record INT64_MAX / 100 + 1, the start (r - 1) * 100 still fits but the end r * 100 - 1
  // overflows. An unlock must name exactly the locked range.
  const Row rows[] = {
      {false, 0, 0, kLockFirstGiven, kIllegalFunctionCall},                   // first - 1 negative
      {false, 1, 0, kLockFirstGiven | kLockLastGiven, kIllegalFunctionCall},  // last - 1 negative
      {false, -4, 2, kLockFirstGiven | kLockLastGiven, kIllegalFunctionCall},
      {false, 5, 2, kLockFirstGiven | kLockLastGiven, kIllegalFunctionCall},  // last before first
      {false, INT64_MAX, 0, kLockFirstGiven, kIllegalFunctionCall},  // past the addressable range
      {false, INT64_MAX / 100 + 1, 0, kLockFirstGiven,
       kIllegalFunctionCall},                            // its record's end is past it
      {true, 1, 0, kLockFirstGiven, kPermissionDenied},  // nothing locked there
      {false, 1, 2, kLockFirstGiven | kLockLastGiven, 0},
      {false, 2, 0, kLockFirstGiven, kPermissionDenied},  // overlaps this open's own lock
      {true, 1, 0, kLockFirstGiven, kPermissionDenied},   // not the range that was locked
      {true, 1, 2, kLockFirstGiven | kLockLastGiven, 0},
      {true, 1, 2, kLockFirstGiven | kLockLastGiven, kPermissionDenied},  // already unlocked
  };
  for (const Row& row : rows) {
    if (row.unlock) {
      UnlockStatement(1, row.first, row.last, row.passed);
    } else {
      LockStatement(1, row.first, row.last, row.passed);
    }
    EXPECT_EQ(TakeError(), row.error) << row.unlock << " " << row.first << " " << row.last;
  }
}

// An Input open takes a read lock, and a read lock still refuses another open's write lock.
TEST_F(LockTest, AReadOnlyOpenTakesAReadLockThatStopsWriters) {
  ASSERT_EQ(Open("f", kInput, 1), 0u);
  ASSERT_EQ(Open("f", kBinary, 2), 0u);
  LockStatement(1, 0, 0, 0);
  EXPECT_EQ(TakeError(), 0u);
  LockStatement(2, 1, 0, kLockFirstGiven);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kPermissionDenied));
}

}  // namespace
