// Serial ports: the device-name grammar, and ports opened on a pseudo-terminal pair.
#include <poll.h>
#include <pty.h>
#include <termios.h>

#include <chrono>

#include "ground/error_codes.h"
#include "host_fixture.h"
#include "platform/platform_serial.h"

using namespace runtime;

namespace {

// Each row is an accepted name and the settings ParseSerialName must fill in. stopHalves counts
// half stop bits (1 gives 2, 1.5 gives 3, 2 gives 4). Omitted fields take defaults: baud 300
// ("COM1:,O"), parity code 1 and 7 data bits. The default stop bits are one above 110 baud; at 110
// baud they are two, or 1.5 with 5-bit words ("COM1:110,,5" gives 3).
TEST(SerialNames, DevicesAndTheirSettings) {
  struct Row {
    const char* name;
    int32_t port, baud, parity, dataBits, stopHalves;
    uint8_t binary, lineFeed, rtsOff;
    int32_t cd, cs, ds, op;
  };
  // The delays default to cd 0, cs 1000 and ds 1000, and op follows as ten times ds capped at
  // 65535. So DS2000 gives 20000, DS7000 gives 70000 capped to 65535, DS0 gives 0, and an explicit
  // OP20 overrides it.
  const Row rows[] = {
      {"COM1:9600,N,8,1", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"com2:9600,N,8,1", 2, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM255:1200", 255, 1200, 1, 7, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:110,,5", 1, 110, 1, 5, 3, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:110", 1, 110, 1, 7, 4, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:75,N,8,1", 1, 75, 0, 8, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:,O", 1, 300, 2, 7, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:1200,S,6,1.5", 1, 1200, 3, 6, 3, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:1200,M,5,2", 1, 1200, 4, 5, 4, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:1200,PE", 1, 1200, 5, 7, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:300,O,7,2,ASC,LF,RS,CS0,DS500,CD10,OP20,TB,RB", 1, 300, 2, 7, 4, 0, 1, 1, 10, 0, 500,
       20},
      {"COM1:9600,N,8,1,BIN,LF", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:9600,N,8,1,CS,DS,CD", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:9600,N,8,1,OP", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 1000, 10000},
      {"COM1:9600,N,8,1,DS0", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 0, 0},
      {"COM1:9600,N,8,1,DS2000", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 2000, 20000},
      {"COM1:9600,N,8,1,CD3000,DS7000", 1, 9600, 0, 8, 2, 1, 0, 0, 3000, 1000, 7000, 65535},
      {"COM1:9600,N,8,1,DS65535", 1, 9600, 0, 8, 2, 1, 0, 0, 0, 1000, 65535, 65535},
  };
  for (const Row& row : rows) {
    SerialSettings s;
    // ASSERT ends the test at the first rejected name, since the field checks would only repeat
    // that failure.
    ASSERT_EQ(ParseSerialName(row.name, &s), kSerialDevice) << row.name;
    EXPECT_EQ(s.port, row.port) << row.name;
    EXPECT_EQ(s.baud, row.baud) << row.name;
    EXPECT_EQ(s.parity, row.parity) << row.name;
    EXPECT_EQ(s.dataBits, row.dataBits) << row.name;
    EXPECT_EQ(s.stopHalves, row.stopHalves) << row.name;
    EXPECT_EQ(s.binary, row.binary) << row.name;
    EXPECT_EQ(s.lineFeed, row.lineFeed) << row.name;
    EXPECT_EQ(s.rtsOff, row.rtsOff) << row.name;
    EXPECT_EQ(s.cdMs, row.cd) << row.name;
    EXPECT_EQ(s.csMs, row.cs) << row.name;
    EXPECT_EQ(s.dsMs, row.ds) << row.name;
    EXPECT_EQ(s.opMs, row.op) << row.name;
  }
}

// This first list must read as plain file names, for one of these reasons: no colon or nothing
// after it, port 0 or a leading zero, no digits, a non-digit or space in the number, or no COM
// prefix.
TEST(SerialNames, OrdinaryFileNamesAndMalformedDeviceNames) {
  const char* ordinary[] = {"COM0:9600", "COM01:9600", "COM1",      "COM1:", "COMX:9600",
                            "COM:9600",  "COM1A:9600", "file.txt",  "CO",    "",
                            "C0M1:9600", "COM-1:9600", "COM 1:9600"};
  for (const char* name : ordinary) {
    SerialSettings s;
    EXPECT_EQ(ParseSerialName(name, &s), kNotSerialDevice) << name;
  }
  // Each name has a device prefix but a fault after it. The faults are port 256 or an overflowing
  // number, lowercase parity, zero or fractional baud, out-of-range data or stop bits, and a
  // repeated, unknown, empty or conflicting option (BIN with ASC, RS with a number). A delay above
  // 65535, a negative delay or one with trailing text is also a fault, as are stray spaces or
  // separators.
  const char* malformed[] = {
      "COM256:9600",
      "COM1:9600,n,8,1",
      "COM1:0",
      "COM1:9600,X",
      "COM1:9600,N,9",
      "COM1:9600,N,4",
      "COM1:9600,N,8,3",
      "COM1:9600,N,8,1.2",
      "COM1:96.00",
      "COM1:9600N",
      "COM1:9600,N,8,1,RS,RS",
      "COM1:9600,N,8,1,DS65536",
      "COM1:9600,N,8,1,XX",
      "COM1:9600,N,8,1,BIN,ASC",
      "COM1:9600 ,N",
      "COM1:99999999999",
      "COM99999999999:1",
      "COM1:9600,N,8,1,DS1A",
      "COM1:9600,N,8,1,",
      "COM1::",
      "COM1:9600,N,88",
      "COM1:9600,N,8,1,CS-1",
      "COM1:9600,NN",
      "COM1:9600,N,8,1,RS5",
  };
  for (const char* name : malformed) {
    SerialSettings s;
    EXPECT_EQ(ParseSerialName(name, &s), kSerialMalformed) << name;
  }
}

// Each test gets a fresh pseudo-terminal pair. Its terminal end is the device path of port 1, and
// the test reads and writes the master end to see what the port sends or receives.
class SerialTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    NewPty();
  }
  // Device paths of ports 1 and 2 are set by tests and cleared here, so the next test starts with
  // neither.
  void TearDown() override {
    FileTest::TearDown();
    SetSerialDevicePath(1, "");
    SetSerialDevicePath(2, "");
    ClosePty();
  }
  // Port 1 becomes the terminal end of a fresh pseudo-terminal pair.
  void NewPty() {
    // Closing first lets a test call NewPty repeatedly, as the device test does for each row,
    // without keeping the previous pair open.
    ClosePty();
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    SetSerialDevicePath(1, name);
  }
  void ClosePty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    // Resetting to -1 makes a second ClosePty call skip descriptors already closed.
    master = slave = -1;
  }
  // Runs OPEN on the name with the given mode and file number n, and returns the error the
  // statement left, 0 on success.
  uint32_t OpenPort(const std::string& name, int32_t mode, int32_t n) {
    OpenStatement(Str(name), mode, 0, 0, n, 0, 0);
    return TakeError();
  }
  // What arrives at the far end within a short time.
  std::string Received() const {
    std::string bytes;
    pollfd p{master, POLLIN, 0};
    while (poll(&p, 1, 200) > 0) {
      char buffer[256];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }
  int master = -1;
  int slave = -1;
};

// Converts parsed settings to termios without any device. For parity, N gives no bits, the default
// and E give PARENB only, O adds PARODD, S adds CMSPAR and M adds both. Every row also expects
// INPCK exactly when parity is on, hardware flow control, output processing, canonical mode and
// echo cleared, CLOCAL or CREAD set, VEOF 26 and VMIN 0.
TEST(SerialTermios, EachOptionStringGivesItsTermiosBits) {
  struct Row {
    const char* name;
    speed_t speed;
    tcflag_t size;
    tcflag_t parityBits;  // of PARENB, PARODD, CMSPAR
    bool twoStopBits;
  };
  const Row rows[] = {
      {"COM1:9600,N,8,1", B9600, CS8, 0, false},
      {"COM1:110,,5", B110, CS5, PARENB, true},  // 1.5 stop bits: CSTOPB with 5-bit words
      {"COM1:110", B110, CS7, PARENB, true},
      {"COM1:300,O,7,2", B300, CS7, PARENB | PARODD, true},
      {"COM1:1200,S,6,1", B1200, CS6, PARENB | CMSPAR, false},
      {"COM1:2400,M,7,1.5", B2400, CS7, PARENB | CMSPAR | PARODD, true},
      {"COM1:115200,PE,8", B115200, CS8, PARENB, false},
      {"COM1:19200,E,5,2", B19200, CS5, PARENB, true},
  };
  for (const Row& row : rows) {
    SerialSettings s;
    ASSERT_EQ(ParseSerialName(row.name, &s), kSerialDevice) << row.name;
    termios t{};
    t.c_cflag = CRTSCTS | CS8 | PARENB;  // leftovers of an earlier user are cleared
    t.c_oflag = OPOST;
    t.c_lflag = ICANON | ECHO;
    ASSERT_TRUE(SerialTermios(s, &t)) << row.name;
    EXPECT_EQ(cfgetospeed(&t), row.speed) << row.name;
    EXPECT_EQ(cfgetispeed(&t), row.speed) << row.name;
    EXPECT_EQ(t.c_cflag & CSIZE, row.size) << row.name;
    EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), row.parityBits) << row.name;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStopBits) << row.name;
    EXPECT_EQ((t.c_iflag & INPCK) != 0, row.parityBits != 0) << row.name;
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u) << row.name;
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << row.name;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << row.name;
    EXPECT_NE(t.c_cflag & (CLOCAL | CREAD), 0u) << row.name;
    EXPECT_EQ(t.c_cc[VEOF], 26) << row.name;
    EXPECT_EQ(t.c_cc[VMIN], 0) << row.name;
  }
  // A rate with no speed_t constant, such as 12345, makes SerialTermios return false.
  SerialSettings odd;
  odd.baud = 12345;
  termios t{};
  EXPECT_FALSE(SerialTermios(odd, &t));
}

// A pseudo-terminal keeps speed, stop bits and the raw flags, but always reports 8 data bits
// and no parity, so the device test uses option strings without parity.
TEST_F(SerialTest, TheDeviceGetsTheSettingsOfItsName) {
  struct Row {
    const char* name;
    speed_t speed;
    bool twoStopBits;
  };
  const Row rows[] = {
      {"COM1:9600,N,8,1", B9600, false},
      {"COM1:110,N,8", B110, true},  // two stop bits at 110 baud and below
      {"COM1:300,N,8,2", B300, true},
      {"COM1:115200,N,8,1.5", B115200, true},
      {"COM1:1200,N,8", B1200, false},
  };
  for (const Row& row : rows) {
    NewPty();
    // Every row opens on a new pair, so each row's settings are read from a terminal no earlier
    // row has configured.
    ASSERT_EQ(OpenPort(row.name, 0, 1), 0u) << row.name;
    termios t{};
    ASSERT_EQ(tcgetattr(master, &t), 0);  // the master reads the terminal's settings
    EXPECT_EQ(cfgetospeed(&t), row.speed) << row.name;
    EXPECT_EQ(cfgetispeed(&t), row.speed) << row.name;
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStopBits) << row.name;
    EXPECT_EQ(t.c_oflag & OPOST, 0u) << row.name;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << row.name;
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u) << row.name;
    EXPECT_EQ(t.c_cc[VEOF], 26) << row.name;
    EXPECT_NE(t.c_cflag & CLOCAL, 0u) << row.name;
    // Closing file 1 frees port 1 for the next row's OPEN.
    CloseStatement(1, kCloseNumberGiven);
  }
}

TEST_F(SerialTest, PrintArrivesAtTheOtherEnd) {
  ASSERT_EQ(OpenPort("COM1:9600,N,8,1", 0, 1), 0u);  // RANDOM, as OPEN "COM1:..." AS #1
  // A comma after "HELLO" pads it to the next 14-column zone (5 letters plus 9 spaces). The next
  // print ends the line, which the port sends as CR LF.
  PrintFileStatement(1, Str("HELLO"), false, true, false);
  PrintFileStatement(1, Str("X"), false, false, true);
  EXPECT_EQ(TakeError(), 0u);
  EXPECT_EQ(Received(), "HELLO" + std::string(9, ' ') + "X\r\n");
  CloseStatement(1, kCloseNumberGiven);

  ASSERT_EQ(OpenPort("COM1:9600,N,8,1,ASC,LF", kOutput, 1), 0u);
  // Both the embedded CR and the CR that ends the line are followed by LF.
  PrintFileStatement(1, Str("A\rB"), false, false, true);
  EXPECT_EQ(Received(), "A\r\nB\r\n") << "a line feed after every lone carriage return";
}

TEST_F(SerialTest, ReadTimeOuts) {
  // DS sets how long a read waits for data. With DS0 the read ends at once with kSlotEnded and no
  // bytes.
  ASSERT_EQ(OpenPort("COM1:9600,N,8,1,DS0", 0, 1), 0u);
  const int32_t r = FileNumberRecord(1);
  uint8_t buffer[4];
  uint64_t done = 0;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FileSlotRead(r, -1, buffer, 4, &done), kSlotEnded);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  EXPECT_LT(ms, 100) << "DS0 returns at once";
  EXPECT_EQ(done, 0u);
  CloseStatement(1, kCloseNumberGiven);

  // With DS500 an empty port makes the read wait about 500 ms before ending. The 490 bound allows
  // for clock rounding.
  ASSERT_EQ(OpenPort("COM1:9600,N,8,1,DS500", 0, 1), 0u);
  const int32_t r2 = FileNumberRecord(1);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(FileSlotRead(r2, -1, buffer, 4, &done), kSlotEnded);
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                             start)
           .count();
  EXPECT_GE(ms, 490);
  EXPECT_LT(ms, 2000);

  // With four bytes already waiting, the read fills the buffer and returns kSlotOk well inside the
  // timeout.
  ASSERT_EQ(write(master, "abcd", 4), 4);
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(FileSlotRead(r2, -1, buffer, 4, &done), kSlotOk);
  ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                             start)
           .count();
  EXPECT_LT(ms, 400) << "bytes that are there end the wait";
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "abcd");
}

TEST_F(SerialTest, LocCountsWaitingBytesAndEofIsTheirAbsence) {
  ASSERT_EQ(OpenPort("COM1:9600,N,8,1", kInput, 1), 0u);
  // With nothing waiting, LOC is 0 and EOF is -1 (true). Once three bytes wait, LOC is 3 and EOF
  // 0.
  EXPECT_EQ(LocFunction(1), 0);
  EXPECT_EQ(EofFunction(1), -1);
  ASSERT_EQ(write(master, "xyz", 3), 3);
  // Bytes written at the master take time to cross the pseudo-terminal. The loop waits up to 100 ×
  // 2 ms = 200 ms for LOC to reach 3.
  for (int i = 0; i < 100 && LocFunction(1) < 3; ++i) usleep(2000);
  EXPECT_EQ(LocFunction(1), 3);
  EXPECT_EQ(EofFunction(1), 0);
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(SerialTest, DevicesThatCannotBeOpenedOrSetAreUnavailable) {
  // Port 2 points at a file that does not exist, so COM2 opens fail with kDeviceUnavailable.
  SetSerialDevicePath(2, Path("no-such-device"));
  struct Row {
    const char* name;
    uint32_t error;
  };
  // A rate termios cannot set also fails as unavailable. Names that ParseSerialName rejects fail
  // with kBadFileName.
  const Row rows[] = {
      {"COM1:12345,N,8,1",
       kDeviceUnavailable},  // after the name checks  // a rate termios cannot set
      {"COM2:9600", kDeviceUnavailable},
      {"COM256:9600", kBadFileName},
      {"COM1:9600,n,8,1", kBadFileName},
  };
  for (const Row& row : rows) EXPECT_EQ(OpenPort(row.name, 0, 1), row.error) << row.name;
  // None of the failed opens may leave file 1 open.
  EXPECT_FALSE(FileNumberOpen(1));
  ASSERT_EQ(OpenPort("COM1:9600,N,8", 0, 1), 0u);
  // Port 1 is already open as file 1. Opening it again as file 2 is refused, even under a
  // lowercase name with other settings.
  EXPECT_EQ(OpenPort("com1:1200,N,8", 0, 2), static_cast<uint32_t>(kDeviceUnavailable))
      << "a port is not shared";
  // SEEK on a port file fails with kBadFileMode.
  SeekStatement(1, 5);
  EXPECT_EQ(TakeError(), static_cast<uint32_t>(kBadFileMode)) << "a port has no position";
}

// ParseSerialName treats these names as ordinary, so OPEN creates files. The working directory
// moves to the fixture folder so the relative names land there and can be checked, then is
// restored.
TEST_F(SerialTest, NamesThatAreNoDeviceNamesOpenFiles) {
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const char* names[] = {"COM0:9600", "COM01:9600", "COM1", "COM1:"};
  int32_t n = 1;
  for (const char* name : names) {
    EXPECT_EQ(OpenPort(name, kOutput, n), 0u) << name;
    EXPECT_TRUE(std::filesystem::exists(Path(name))) << name;
    ++n;
  }
  std::filesystem::current_path(saved);
  // Nothing reached the pseudo-terminal on port 1, even for "COM1" and "COM1:".
  EXPECT_EQ(Received(), "");
}

}  // namespace
