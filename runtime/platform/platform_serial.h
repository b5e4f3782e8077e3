// Platform layer: serial ports through termios.
//
// Port n is the device /dev/ttyS(n-1) unless a test has pointed it at another terminal (a
// pseudo-terminal, say). A port is opened non-blocking and exclusive (TIOCEXCL), configured
// raw, and every wait (the read time-out, the write time-out) is a poll with a deadline, so
// no wait spins.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

namespace runtime {

// The communication settings of one serial open, as the device name gave them.
struct SerialSettings {
  int32_t port = 0;        // 1 to 255; 0 for no port
  int32_t baud = 300;      // bits per second
  int32_t parity = 1;      // 0 none, 1 even, 2 odd, 3 space, 4 mark, 5 PE (even, checked)
  int32_t dataBits = 7;    // 5 to 8
  int32_t stopHalves = 2;  // stop bits in halves: 2 one, 3 one and a half, 4 two
  uint8_t binary = 1;      // 1 BIN, 0 ASC
  uint8_t lineFeed = 0;    // ASC only: a line feed goes out after each carriage return
  uint8_t rtsOff = 0;      // RS: the RTS line is cleared
  int32_t cdMs = 0;        // carrier time-out (kept; no effect)
  int32_t csMs = 1000;     // write time-out in total, ms
  int32_t dsMs = 1000;     // read time-out in total, ms; 0 returns at once
  int32_t opMs = 10000;    // open time-out (kept; no effect)
};

// Points port at path (tests: a pseudo-terminal); an empty path restores /dev/ttyS(port-1).
void SetSerialDevicePath(int32_t port, const std::string& path);
// The device path of port.
std::string SerialDevicePath(int32_t port);

// The termios speed of a baud rate; false for a rate the system cannot set.
bool SerialSpeedFor(int32_t baud, speed_t* speed);
// Fills *t with the raw settings for s (speed, parity, data bits, stop bits, end-of-file
// character 26, reads that return at once). False when the baud rate cannot be set.
// One and a half stop bits set CSTOPB: a UART sends 1.5 stop bits for 5-bit words when
// asked for two, and termios has no other way to ask.
bool SerialTermios(const SerialSettings& s, termios* t);

// Opens and configures the port of s. 0, or the errno of the step that failed (EINVAL for a
// baud rate the system cannot set); *fd is -1 on failure.
int PlatformSerialOpen(const SerialSettings& s, bool read, bool write, int* fd);
// Reads up to count bytes, waiting up to timeoutMs in total for them (0: what is there now).
// *done gets the bytes read.
int PlatformSerialRead(int fd, void* buffer, uint64_t count, int32_t timeoutMs, uint64_t* done);
// Writes count bytes, waiting up to timeoutMs in total for room (0: no limit); ETIMEDOUT
// when the time ran out first. *done gets the bytes written.
int PlatformSerialWrite(int fd, const void* bytes, uint64_t count, int32_t timeoutMs,
                        uint64_t* done);
// Bytes waiting in the input queue; 0 when that cannot be read.
int64_t PlatformSerialWaiting(int fd);

}  // namespace runtime
