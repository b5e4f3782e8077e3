// OPEN, CLOSE, FREEFILE, LOF, EOF, LOC, SEEK and PRINT # on real files in a temporary folder.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <vector>

#include "ground/error_codes.h"
#include "host_fixture.h"

using namespace runtime;

namespace {

// Only the first letter of the mode string counts, in either case, so "random" acts as "R". An "a"
// gives kModeOutput as its fileMode. An empty string, an unknown letter or a leading space is
// kBadFileMode and leaves number 1 unopened. A random open without a length gets records of 128
// bytes.
TEST_F(FileTest, LegacyOpenPicksTheModeByItsFirstLetter) {
  struct Row {
    const char* mode;
    uint32_t error;
    uint8_t fileMode;
  };
  const Row rows[] = {
      {"R", 0, kModeRandom},  {"random", 0, kModeRandom}, {"b", 0, kModeBinary},
      {"I", 0, kModeInput},   {"O", 0, kModeOutput},      {"a", 0, kModeOutput},
      {"x", kBadFileMode, 0}, {"", kBadFileMode, 0},      {" R", kBadFileMode, 0},
  };
  WriteFile("f", "data");
  for (const Row& row : rows) {
    OpenLegacyStatement(Str(row.mode), 1, Name("f"), 0, 0);
    EXPECT_EQ(TakeError(), row.error) << row.mode;
    OpenFileRecord* rec = RecordOfNumber(1);
    if (row.error == 0) {
      ASSERT_NE(rec, nullptr) << row.mode;
      EXPECT_EQ(rec->fileMode, row.fileMode) << row.mode;
      if (row.fileMode == kModeRandom) {
        EXPECT_EQ(rec->recordLength, 128);
      }
    } else {
      EXPECT_EQ(rec, nullptr) << row.mode;
    }
    // This closes number 1 even on the failing rows, where it is not open, so that the next row
    // can open it again.
    CloseStatement(1, kCloseNumberGiven);
  }
}

// A 100-byte file opened for OUTPUT has a LOF of 0 and stays empty. Opened for APPEND, it starts
// after byte 100, so SEEK() gives 101, and the PRINT adds "end\r\n" after the old bytes.
TEST_F(FileTest, OutputTruncatesAndAppendStartsAfterTheLastByte) {
  WriteFile("f", std::string(100, 'x'));
  ASSERT_EQ(Open("f", kOutput, 1), 0u);
  EXPECT_EQ(LofFunction(1), 0);
  CloseStatement(1, kCloseNumberGiven);
  EXPECT_EQ(ReadFile("f"), "");

  WriteFile("g", std::string(100, 'x'));
  ASSERT_EQ(Open("g", kAppend, 2), 0u);
  EXPECT_EQ(SeekFunction(2), 101);
  PrintFileStatement(2, Str("end"), false, false, true);
  CloseStatement(2, kCloseNumberGiven);
  EXPECT_EQ(ReadFile("g"), std::string(100, 'x') + "end\r\n");
}

// APPEND, RANDOM and OUTPUT all create a missing file. INPUT fails with kFileNotFound and creates
// nothing.
TEST_F(FileTest, AppendAndRandomCreateAMissingFileButInputDoesNot) {
  EXPECT_EQ(Open("new1", kAppend, 1), 0u);
  EXPECT_EQ(Open("new2", kRandom, 2), 0u);
  EXPECT_EQ(Open("new3", kOutput, 3), 0u);
  EXPECT_EQ(Open("new4", kInput, 4), static_cast<uint32_t>(kFileNotFound));
  EXPECT_TRUE(std::filesystem::exists(Path("new1")));
  EXPECT_TRUE(std::filesystem::exists(Path("new2")));
  EXPECT_FALSE(std::filesystem::exists(Path("new4")));
}

// An INPUT file whose first byte is 26, or an empty one, reports its end at once. A 26 later in
// the file does not. In every row the position is still at byte 1 afterwards.
TEST_F(FileTest, InputFileEndsAtOnceWhenItsFirstByteIs26) {
  struct Row {
    std::string bytes;
    int32_t eof;
  };
  const Row rows[] = {{std::string("\x1a"
                                   "AB"),
                       -1},
                      {"AB", 0},
                      {"", -1},
                      {std::string("A\x1a"), 0}};
  for (const Row& row : rows) {
    WriteFile("f", row.bytes);
    ASSERT_EQ(Open("f", kInput, 1), 0u);
    EXPECT_EQ(EofFunction(1), row.eof) << row.bytes;
    EXPECT_EQ(SeekFunction(1), 1) << "the first byte is read back to position 0";
    CloseStatement(1, kCloseNumberGiven);
  }
}

// The reads go through the slot layer. The second read goes on from 'C', which shows that position
// -1 reads from where the last read stopped. Asking for 4 of the one byte left gives kSlotEnded
// with done set to 1.
TEST_F(FileTest, EofFollowsTheReadPositionOfAnInputFile) {
  WriteFile("f", "ABC");
  ASSERT_EQ(Open("f", kInput, 1), 0u);
  const int32_t r = FileNumberRecord(1);
  uint8_t buffer[4] = {9, 9, 9, 9};
  uint64_t done = 0;
  EXPECT_EQ(FileSlotRead(r, -1, buffer, 2, &done), kSlotOk);
  EXPECT_EQ(EofFunction(1), 0);
  EXPECT_EQ(FileSlotRead(r, -1, buffer, 4, &done), kSlotEnded);
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(buffer[0], 'C');
  EXPECT_EQ(buffer[1], 0) << "a short read zero-fills the rest";
  EXPECT_EQ(EofFunction(1), -1);
  // Binary and output files never report the end by position.
  WriteFile("g", "");
  ASSERT_EQ(Open("g", kBinary, 2), 0u);
  EXPECT_EQ(EofFunction(2), 0);
}

// With 1 and 3 open, FREEFILE gives 2. With 1, 2 and 3 open it gives 4, and once 1 is closed again
// it gives 1.
TEST_F(FileTest, FreeFileGivesTheLowestClosedNumber) {
  EXPECT_EQ(FreeFileFunction(), 1);
  ASSERT_EQ(Open("a", kOutput, 1), 0u);
  ASSERT_EQ(Open("b", kOutput, 3), 0u);
  EXPECT_EQ(FreeFileFunction(), 2);
  ASSERT_EQ(Open("c", kOutput, 2), 0u);
  EXPECT_EQ(FreeFileFunction(), 4);
  CloseStatement(1, kCloseNumberGiven);
  EXPECT_EQ(FreeFileFunction(), 1);
}

// With 100-byte records, SEEK 3 puts the slot at byte (3 - 1) * 100 = 200. Both SEEK() and LOC()
// report record 3.
TEST_F(FileTest, SeekAndLocOnARandomFileCountRecords) {
  ASSERT_EQ(OpenLen("f", kRandom, 1, 100), 0u);
  SeekStatement(1, 3);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(FileSlotPosition(FileNumberRecord(1)), 200);
  EXPECT_EQ(SeekFunction(1), 3);
  EXPECT_EQ(LocFunction(1), 3);
  EXPECT_EQ(RecordOfNumber(1)->recordLength, 100);
}

// SEEK() is the one-based byte position in every mode. BINARY's LOC is the zero-based byte
// position. For INPUT and OUTPUT the rows fit LOC as the position divided by 128, rounded up, with
// at least 1: byte 128 gives 1, byte 129 gives 2, and byte 300 gives 3.
TEST_F(FileTest, SeekAndLocOnOtherFilesCountBytesAndBlocks) {
  struct Row {
    int32_t mode;
    int64_t seekTo;  // SEEK #1, seekTo
    int64_t loc;
    int64_t seekFunction;
  };
  const Row rows[] = {
      {kOutput, 1, 1, 1}, {kOutput, 301, 3, 301}, {kOutput, 129, 1, 129}, {kOutput, 130, 2, 130},
      {kInput, 1, 1, 1},  {kInput, 301, 3, 301},  {kBinary, 1, 0, 1},     {kBinary, 301, 300, 301},
  };
  WriteFile("f", std::string(400, 'x'));
  for (const Row& row : rows) {
    ASSERT_EQ(Open("f", row.mode, 1), 0u);
    SeekStatement(1, row.seekTo);
    EXPECT_EQ(TakeError(), 0u);
    EXPECT_EQ(LocFunction(1), row.loc) << row.mode << " " << row.seekTo;
    EXPECT_EQ(SeekFunction(1), row.seekFunction) << row.mode << " " << row.seekTo;
    CloseStatement(1, kCloseNumberGiven);
  }
}

// CLOSE of a number that is not open, of the largest int32 or of a negative number raises nothing.
// CLOSE with no flags closes every number and gives back both descriptors. CLOSE #0 with the
// number flag is kBadFileNameOrNumber.
TEST_F(FileTest, CloseOfOneNumberAllNumbersAndClosedNumbers) {
  const int before = OpenDescriptorCount();
  ASSERT_EQ(Open("a", kOutput, 1), 0u);
  ASSERT_EQ(Open("b", kOutput, 2), 0u);
  EXPECT_EQ(OpenDescriptorCount(), before + 2);
  CloseStatement(7, kCloseNumberGiven);  // not open: nothing
  CloseStatement(2147483647, kCloseNumberGiven);
  CloseStatement(-3, kCloseNumberGiven);  // a network handle: none here
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_TRUE(FileNumberOpen(1));
  CloseStatement(1, kCloseNumberGiven);
  EXPECT_FALSE(FileNumberOpen(1));
  EXPECT_TRUE(FileNumberOpen(2));
  EXPECT_EQ(Open("a", kOutput, 1), 0u) << "a closed number can be opened again";
  CloseStatement(0, 0);
  EXPECT_FALSE(FileNumberOpen(1));
  EXPECT_FALSE(FileNumberOpen(2));
  EXPECT_EQ(OpenDescriptorCount(), before);
  CloseStatement(0, kCloseNumberGiven);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kBadFileNameOrNumber));
}

TEST_F(FileTest, PrintItemsWithSpacingZonesAndLineEnds) {
  struct Item {
    const char* text;
    bool space;
    bool comma;
    bool end;
  };
  struct Row {
    std::vector<Item> items;
    std::string bytes;
  };
  const std::string b13(13, ' ');
  const std::string longItem(600, 'y');
  // A comma pads to the next zone start, at columns 1, 15, 29 and so on, that lies after the
  // current column. "A" ends at column 2 and gets 13 spaces. A 13-character item reaches column 14
  // and gets 1 space, while a 14-character item reaches column 15 and gets a whole zone of 14. An
  // LF counts for no column, so "AB\nC" sits at column 4 and gets 11 spaces.
  const Row rows[] = {
      {{{"A", false, true, false}, {"B", false, false, true}}, "A" + b13 + "B\r\n"},
      {{{"A", false, false, false}, {"B", false, false, true}}, "AB\r\n"},
      {{{"5", true, false, false}, {"6", true, false, true}}, "5 6 \r\n"},
      {{{"12345678901234", false, true, false}, {"x", false, false, false}},
       "12345678901234" + std::string(14, ' ') + "x"},
      {{{"1234567890123", false, true, false}, {"x", false, true, false}}, "1234567890123 x" + b13},
      {{{"AB\rC", false, true, false}}, "AB\rC" + b13},                   // CR restarts the column
      {{{"AB\nC", false, true, false}}, "AB\nC" + std::string(11, ' ')},  // LF does not
      {{{"", false, false, true}}, "\r\n"},
      {{{"A", true, true, false}}, "A" + b13},  // space then comma: column 3, then zone 15
      // Past the one-write block: column 601, the comma pads to 615.
      {{{longItem.c_str(), false, true, true}}, longItem + "  \r\n"},
  };
  for (const Row& row : rows) {
    ASSERT_EQ(Open("f", kOutput, 1), 0u);
    for (const Item& item : row.items)
      PrintFileStatement(1, Str(item.text), item.space, item.comma, item.end);
    EXPECT_EQ(TakeError(), 0u);
    CloseStatement(1, kCloseNumberGiven);
    EXPECT_EQ(ReadFile("f"), row.bytes);
  }
}

// The column is kept between statements. "abc" and "d" reach column 5, so the comma adds 10 spaces
// up to 15. The line end after "e" sets the column back, so "f" followed by a comma adds 13
// spaces.
TEST_F(FileTest, PrintKeepsItsColumnAcrossStatements) {
  ASSERT_EQ(Open("f", kOutput, 1), 0u);
  PrintFileStatement(1, Str("abc"), false, false, false);
  PrintFileStatement(1, Str("d"), false, true, false);
  PrintFileStatement(1, Str("e"), false, false, true);
  PrintFileStatement(1, Str("f"), false, true, false);
  CloseStatement(1, kCloseNumberGiven);
  EXPECT_EQ(ReadFile("f"), "abcd" + std::string(10, ' ') + "e\r\nf" + std::string(13, ' '));
}

// PRINT to an INPUT or RANDOM number is kBadFileMode. PRINT to an OUTPUT opened with ACCESS READ
// is kPathFileAccessError. Numbers 4 and 0 are kBadFileNameOrNumber, and a negative number raises
// nothing. The INPUT file keeps its byte.
TEST_F(FileTest, PrintErrors) {
  WriteFile("in", "x");
  ASSERT_EQ(Open("in", kInput, 1), 0u);
  ASSERT_EQ(Open("rnd", kRandom, 2), 0u);
  ASSERT_EQ(Open("ro", kOutput, 3, /*ACCESS READ*/ 2), 0u);
  struct Row {
    int32_t n;
    uint32_t error;
  };
  const Row rows[] = {{1, kBadFileMode},         {2, kBadFileMode},
                      {3, kPathFileAccessError}, {4, kBadFileNameOrNumber},
                      {0, kBadFileNameOrNumber}, {-5, 0}};
  for (const Row& row : rows) {
    PrintFileStatement(row.n, Str("x"), false, false, true);
    EXPECT_EQ(TakeError(), row.error) << row.n;
  }
  EXPECT_EQ(ReadFile("in"), "x");
}

TEST_F(FileTest, AWriteFaultIsAPathFileAccessError) {
  // /dev/full refuses every write with "no space left on device".
  OpenStatement(Str("/dev/full"), kOutput, 0, 0, 1, 0, 0);
  ASSERT_EQ(TakeError(), 0u);
  PrintFileStatement(1, Str("x"), false, false, true);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kPathFileAccessError));
}

// A missing folder in the path is kPathNotFound, for INPUT and OUTPUT alike, while opening a
// folder is kPermissionDenied. A number outside 1 to kMaxFileNumber is kBadFileNameOrNumber. A
// given length of 0 or -2 is kIllegalFunctionCall, and a length of 2147483648 is kBadRecordLength.
// Every row ends by closing all numbers.
TEST_F(FileTest, OpenErrors) {
  WriteFile("exists", "x");
  std::filesystem::create_directory(Path("folder"));
  struct Row {
    const char* name;
    int32_t mode;
    int32_t n;
    int64_t length;
    uint32_t passed;
    uint32_t error;
  };
  const Row rows[] = {
      {"missing", kInput, 1, 0, 0, kFileNotFound},
      {"nofolder/f", kInput, 1, 0, 0, kPathNotFound},
      {"nofolder/f", kOutput, 1, 0, 0, kPathNotFound},
      {"exists/f", kOutput, 1, 0, 0, kPathNotFound},  // a file used as a folder
      {"folder", kInput, 1, 0, 0, kPermissionDenied},
      {"folder", kOutput, 1, 0, 0, kPermissionDenied},
      {"exists", kRandom, 0, 0, 0, kBadFileNameOrNumber},
      {"exists", kRandom, -1, 0, 0, kBadFileNameOrNumber},
      {"exists", kRandom, kMaxFileNumber + 1, 0, 0, kBadFileNameOrNumber},
      {"exists", kRandom, 2147483647, 0, 0, kBadFileNameOrNumber},
      {"exists", kRandom, 1, 0, kOpenLengthGiven, kIllegalFunctionCall},
      {"exists", kRandom, 1, -2, kOpenLengthGiven, kIllegalFunctionCall},
      {"exists", kRandom, 1, -1, kOpenLengthGiven, 0},  // -1 counts as not given
      {"exists", kRandom, 1, 0, 0, 0},                  // a length not passed is not looked at
      {"exists", kRandom, 1, 2147483648LL, kOpenLengthGiven, kBadRecordLength},
      {"exists", kInput, kMaxFileNumber, 0, 0, 0},
  };
  for (const Row& row : rows) {
    OpenStatement(Name(row.name), row.mode, 0, 0, row.n, row.length, row.passed);
    EXPECT_EQ(TakeError(), row.error) << row.name << " #" << row.n << " len " << row.length;
    CloseStatement(0, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("folder/f")));
}

TEST_F(FileTest, OpenOnAnOpenNumberIsFileAlreadyOpen) {
  ASSERT_EQ(Open("a", kOutput, 1), 0u);
  EXPECT_EQ(Open("b", kOutput, 1), static_cast<uint32_t>(kFileAlreadyOpen));
  // The refused OPEN does not create the second file.
  EXPECT_FALSE(std::filesystem::exists(Path("b")));
}

TEST_F(FileTest, AFileWithoutPermissionIsPermissionDenied) {
  // chmod with mode 0 clears every permission bit, which does not stop a root process.
  if (geteuid() == 0) GTEST_SKIP() << "root reads and writes every file";
  WriteFile("locked", "x");
  chmod(Path("locked").c_str(), 0);
  EXPECT_EQ(Open("locked", kInput, 1), static_cast<uint32_t>(kPermissionDenied));
  EXPECT_EQ(Open("locked", kOutput, 1), static_cast<uint32_t>(kPermissionDenied));
}

TEST_F(FileTest, ASocketCannotBeOpenedAsAFile) {
  // open(2) of a socket's name fails with ENXIO: no such device.
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = Path("sock");
  // The check leaves room for the terminating zero that strcpy writes into sun_path.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  // bind creates the socket's name in the folder, which the Open below then finds.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(Open("sock", kInput, 1), static_cast<uint32_t>(kDeviceUnavailable));
  close(s);
}

TEST_F(FileTest, TooManyOpenFilesIsReportedAsFileNotFound) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  // The soft limit allows only three more descriptors than are in use now, so a few OUTPUT opens
  // succeed before one fails.
  low.rlim_cur = static_cast<rlim_t>(OpenDescriptorCount() + 3);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  uint32_t error = 0;
  int32_t n = 1;
  for (; n < 20 && error == 0; ++n) error = Open("f" + std::to_string(n), kOutput, n);
  // The limit is restored before any expectation, so a failure cannot leave it lowered for later
  // tests.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, static_cast<uint32_t>(kFileNotFound)) << "too many open files: -9, shown as 53";
  // The loop has already stepped past the failing number, so n - 1 is the open that failed and
  // must stay closed. n > 2 shows that number 1 did open.
  EXPECT_FALSE(FileNumberOpen(n - 1));
  EXPECT_GT(n, 2);
}

// Maps errno values to slot results for opens and for transfers. In these rows the folderExists
// flag changes the result only for ENOENT, which is kSlotNotFound when the folder exists and
// kSlotPathNotFound when it does not.
TEST_F(FileTest, SystemErrorsToResultCodes) {
  struct Row {
    int error;
    bool folderExists;
    int32_t open;
    int32_t transfer;
  };
  const Row rows[] = {
      {ENOENT, true, kSlotNotFound, kSlotSystemError},
      {ENOENT, false, kSlotPathNotFound, kSlotSystemError},
      {ENOTDIR, true, kSlotPathNotFound, kSlotSystemError},
      {EACCES, true, kSlotDenied, kSlotDenied},
      {EPERM, true, kSlotDenied, kSlotDenied},
      {EROFS, true, kSlotDenied, kSlotSystemError},
      {EISDIR, true, kSlotDenied, kSlotSystemError},
      {EAGAIN, true, kSlotDenied, kSlotDenied},
      {ENXIO, true, kSlotDeviceUnavailable, kSlotSystemError},
      {ENODEV, true, kSlotDeviceUnavailable, kSlotSystemError},
      {EMFILE, true, kSlotSystemError, kSlotSystemError},
      {ENFILE, true, kSlotSystemError, kSlotSystemError},
      {EIO, true, kSlotSystemError, kSlotSystemError},
      {ENOSPC, true, kSlotNotFound, kSlotSystemError},
      {ENAMETOOLONG, true, kSlotNotFound, kSlotSystemError},
      {EBADF, true, kSlotNotFound, kSlotNotAllowed},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(OpenResultForErrno(row.error, row.folderExists), row.open) << row.error;
    EXPECT_EQ(TransferResultForErrno(row.error), row.transfer) << row.error;
  }
}

// Backslashes turn into slashes, and bytes above 127 or characters such as ? and * pass through
// unchanged. A zero byte inside the name makes SystemFileName fail. Through OPEN, a backslash name
// lands inside the folder, and a name with a zero byte is kBadFileName and creates nothing.
TEST_F(FileTest, BackslashesBecomeSlashesAndOtherBytesStay) {
  struct Row {
    std::string name;
    bool ok;
    std::string path;
  };
  const Row rows[] = {
      {"a\\b\\c.txt", true, "a/b/c.txt"},
      {"a/b", true, "a/b"},
      {"\xe9t\xe9 ?*", true, "\xe9t\xe9 ?*"},
      {std::string("a\0b", 3), false, ""},
  };
  for (const Row& row : rows) {
    std::string path;
    EXPECT_EQ(SystemFileName(row.name, &path), row.ok) << row.name;
    if (row.ok) {
      EXPECT_EQ(path, row.path);
    }
  }
  OpenStatement(Str(folder + "\\back.txt"), kOutput, 0, 0, 1, 0, 0);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_TRUE(std::filesystem::exists(Path("back.txt")));
  OpenStatement(Str(Path("zero") + std::string("\0x", 2)), kOutput, 0, 0, 2, 0, 0);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kBadFileName));
  EXPECT_FALSE(std::filesystem::exists(Path("zero")));
}

// LOF and EOF on the network number -1 return 0 with no error. LOC, SEEK(), SEEK, LOCK and UNLOCK
// on it raise kBadFileNameOrNumber, like the closed and out-of-range numbers do.
TEST_F(FileTest, FunctionsOnClosedBadAndNetworkNumbers) {
  struct Row {
    int32_t n;
    uint32_t lofError;    // LOF, EOF
    uint32_t otherError;  // LOC, SEEK(), SEEK, LOCK
  };
  const Row rows[] = {{5, kBadFileNameOrNumber, kBadFileNameOrNumber},
                      {0, kBadFileNameOrNumber, kBadFileNameOrNumber},
                      {2147483647, kBadFileNameOrNumber, kBadFileNameOrNumber},
                      {-1, 0, kBadFileNameOrNumber}};
  for (const Row& row : rows) {
    EXPECT_EQ(LofFunction(row.n), 0);
    EXPECT_EQ(TakeError(), row.lofError) << row.n;
    EXPECT_EQ(EofFunction(row.n), 0);
    EXPECT_EQ(TakeError(), row.lofError) << row.n;
    EXPECT_EQ(LocFunction(row.n), 0);
    EXPECT_EQ(TakeError(), row.otherError) << row.n;
    EXPECT_EQ(SeekFunction(row.n), 0);
    EXPECT_EQ(TakeError(), row.otherError) << row.n;
    SeekStatement(row.n, 1);
    EXPECT_EQ(TakeError(), row.otherError) << row.n;
    LockStatement(row.n, 0, 0, 0);
    EXPECT_EQ(TakeError(), row.otherError) << row.n;
    UnlockStatement(row.n, 0, 0, 0);
    EXPECT_EQ(TakeError(), row.otherError) << row.n;
  }
  // None of these grew the table: FREEFILE still finds 1 and a huge number stays closed.
  EXPECT_EQ(FreeFileFunction(), 1);
  EXPECT_FALSE(FileNumberOpen(2147483647));
}

TEST_F(FileTest, SeekBelowOneIsBadRecordNumber) {
  ASSERT_EQ(OpenLen("f", kRandom, 1, 100), 0u);
  // 0, the negative values and INT64_MAX are all refused, and record 1 stays the current position.
  for (int64_t p : {int64_t{0}, int64_t{-1}, INT64_MIN, INT64_MAX}) {
    SeekStatement(1, p);
    EXPECT_EQ(TakeError(), static_cast<uint32_t>(kBadRecordNumber)) << p;
  }
  EXPECT_EQ(SeekFunction(1), 1);
}

// Seeking to byte 2001 and writing one byte at the current position grows the file from 1234 to
// 2001 bytes.
TEST_F(FileTest, LofGivesTheSize) {
  WriteFile("f", std::string(1234, 'q'));
  ASSERT_EQ(Open("f", kBinary, 1), 0u);
  EXPECT_EQ(LofFunction(1), 1234);
  SeekStatement(1, 2001);
  ASSERT_EQ(FileSlotWrite(FileNumberRecord(1), -1, "z", 1), kSlotOk);
  EXPECT_EQ(LofFunction(1), 2001);
}

// While kOverflow is pending, OPEN, PRINT, both CLOSEs and SEEK do nothing. Number 1 stays closed,
// number 2 stays open, empty and at byte 1, and the pending error is still kOverflow.
TEST_F(FileTest, StatementsDoNothingWhileAnErrorIsPending) {
  WriteFile("f", "abc");
  ASSERT_EQ(Open("g", kOutput, 2), 0u);
  RaiseError(kOverflow);
  OpenStatement(Name("f"), kInput, 0, 0, 1, 0, 0);
  PrintFileStatement(2, Str("x"), false, false, true);
  CloseStatement(2, kCloseNumberGiven);
  CloseStatement(0, 0);
  SeekStatement(2, 5);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kOverflow));
  EXPECT_FALSE(FileNumberOpen(1));
  EXPECT_TRUE(FileNumberOpen(2));
  EXPECT_EQ(SeekFunction(2), 1);
  EXPECT_EQ(LofFunction(2), 0);
}

TEST_F(FileTest, RandomAndBinaryFallBackToOneWayAccess) {
  WriteFile("f", "abc");
  // #1 refuses writers: a BINARY open of the file gets read access only.
  ASSERT_EQ(Open("f", kInput, 1, 0, /*LOCK WRITE*/ 4), 0u);
  ASSERT_EQ(Open("f", kBinary, 2), 0u);
  EXPECT_EQ(RecordOfNumber(2)->canRead, 1);
  EXPECT_EQ(RecordOfNumber(2)->canWrite, 0);
  CloseStatement(0, 0);
  // #1 refuses readers: a RANDOM open gets write access only.
  ASSERT_EQ(Open("f", kOutput, 1, 0, /*LOCK READ*/ 3), 0u);
  ASSERT_EQ(Open("f", kRandom, 2), 0u);
  EXPECT_EQ(RecordOfNumber(2)->canRead, 0);
  EXPECT_EQ(RecordOfNumber(2)->canWrite, 1);
  CloseStatement(0, 0);
  // With an ACCESS clause there is no fallback.
  ASSERT_EQ(Open("f", kInput, 1, 0, 4), 0u);
  EXPECT_EQ(Open("f", kBinary, 2, /*READ WRITE*/ 1), static_cast<uint32_t>(kPermissionDenied));
}

// Per the row comments, lock 1 is SHARED, 2 is LOCK READ WRITE, 3 is LOCK READ and 4 is LOCK
// WRITE. The rows check both directions: a new open is refused when an earlier lock excludes it,
// and also when its own lock excludes a mode that is already open.
TEST_F(FileTest, SharingConflictsInsideTheProcessArePermissionDenied) {
  struct Row {
    int32_t firstMode, firstLock, secondMode, secondLock;
    uint32_t error;
  };
  const Row rows[] = {
      {kInput, 0, kInput, 0, 0},
      {kInput, 1, kOutput, 1, 0},                 // SHARED
      {kInput, 2, kInput, 0, kPermissionDenied},  // LOCK READ WRITE refuses everyone
      {kInput, 3, kAppend, 0, 0},                 // LOCK READ lets writers in
      {kInput, 3, kInput, 0, kPermissionDenied},
      {kInput, 4, kInput, 0, 0},  // LOCK WRITE lets readers in
      {kInput, 4, kAppend, 0, kPermissionDenied},
      {kInput, 0, kInput, 4, 0},
      {kAppend, 0, kInput, 4, kPermissionDenied},  // the new open refuses the writer there
      {kAppend, 0, kInput, 3, 0},
  };
  for (const Row& row : rows) {
    WriteFile("f", "abc");
    ASSERT_EQ(Open("f", row.firstMode, 1, 0, row.firstLock), 0u);
    EXPECT_EQ(Open("f", row.secondMode, 2, 0, row.secondLock), row.error)
        << row.firstMode << "/" << row.firstLock << " then " << row.secondMode << "/"
        << row.secondLock;
    CloseStatement(0, 0);
  }
  // A refused OUTPUT open does not truncate the file.
  WriteFile("f", "abc");
  // LOCK READ WRITE on number 1 refuses the OUTPUT open, and the file keeps its three bytes.
  ASSERT_EQ(Open("f", kInput, 1, 0, 2), 0u);
  EXPECT_EQ(Open("f", kOutput, 2), static_cast<uint32_t>(kPermissionDenied));
  EXPECT_EQ(ReadFile("f"), "abc");
}

// Closing number 1 frees its slot, and the next OPEN gets that same slot but a larger fileId.
// Closing the slot directly closes number 2. A second close of the slot is kSlotBadSlot.
TEST_F(FileTest, RecordIdsAreNeverReusedAndRecordsAre) {
  ASSERT_EQ(Open("a", kOutput, 1), 0u);
  const int32_t r = FileNumberRecord(1);
  const uint64_t id = RecordOfNumber(1)->fileId;
  CloseStatement(1, kCloseNumberGiven);
  ASSERT_EQ(Open("a", kOutput, 2), 0u);
  EXPECT_EQ(FileNumberRecord(2), r);
  EXPECT_GT(RecordOfNumber(2)->fileId, id);
  EXPECT_EQ(FileSlotClose(r), kSlotOk);
  EXPECT_EQ(FileSlotClose(r), kSlotBadSlot);
  EXPECT_FALSE(FileNumberOpen(2));
}

}  // namespace
