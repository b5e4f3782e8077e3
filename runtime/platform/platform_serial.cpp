// Serial ports on Linux: the port-to-device mapping, termios settings and timed transfers.
#include "platform/platform_serial.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace runtime {

namespace {

// Device paths set by tests, by port number; empty: the system's /dev/ttyS(n-1).
// Program thread only.
std::array<std::string, 256> serialPathOverrides;

struct BaudRow {
  int32_t baud;   // bits per second
  speed_t speed;  // the termios constant
};
// The rates termios can set.
constexpr BaudRow kBaudRows[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};
static_assert(sizeof kBaudRows / sizeof kBaudRows[0] == 30, "one row per termios rate");

// Waits for events on fd until deadlineMs (monotonic); false when the time ran out.
bool WaitFor(int fd, short events, int64_t deadlineMs) {
  for (;;) {
    const int64_t left = deadlineMs - MillisecondClock();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(left > 60000 ? 60000 : left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// Moves count bytes between fd and data (a write when writing), waiting for the port until
// deadlineMs; done gets the bytes moved. 0, the system's error, or ETIMEDOUT.
int Transfer(int fd, char* data, uint64_t count, bool writing, int64_t deadlineMs, uint64_t* done) {
  uint64_t total = 0;
  int result = 0;
  while (total < count) {
    const ssize_t n = writing ? ::write(fd, data + total, count - total)
                              : ::read(fd, data + total, count - total);
    if (n > 0) {
      total += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      result = errno;
      break;
    }
    if (!WaitFor(fd, writing ? POLLOUT : POLLIN, deadlineMs)) {
      result = ETIMEDOUT;
      break;
    }
  }
  *done = total;
  return result;
}

}  // namespace

void SetSerialDevicePath(int32_t port, const std::string& path) {
  if (port >= 1 && port <= 255) serialPathOverrides[static_cast<size_t>(port)] = path;
}

std::string SerialDevicePath(int32_t port) {
  if (port >= 1 && port <= 255 && !serialPathOverrides[static_cast<size_t>(port)].empty()) {
    return serialPathOverrides[static_cast<size_t>(port)];
  }
  return "/dev/ttyS" + std::to_string(port - 1);
}

bool SerialSpeedFor(int32_t baud, speed_t* speed) {
  for (const BaudRow& row : kBaudRows) {
    if (row.baud == baud) {
      *speed = row.speed;
      return true;
    }
  }
  return false;
}

bool SerialTermios(const SerialSettings& s, termios* t) {
  speed_t speed = 0;
  if (!SerialSpeedFor(s.baud, &speed)) return false;
  cfmakeraw(t);
  t->c_cflag |= CLOCAL | CREAD;
  t->c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  t->c_cflag |= kSizes[(s.dataBits >= 5 && s.dataBits <= 8 ? s.dataBits : 8) - 5];
  switch (s.parity) {
    case 0:
      break;
    case 2:
      t->c_cflag |= PARENB | PARODD;
      break;
    case 3:
      t->c_cflag |= PARENB | CMSPAR;
      break;  // space: the bit is always 0
    case 4:
      t->c_cflag |= PARENB | CMSPAR | PARODD;
      break;  // mark: the bit is always 1
    default:
      t->c_cflag |= PARENB;
      break;  // even, and PE
  }
  t->c_iflag &= ~static_cast<tcflag_t>(INPCK);
  if (s.parity != 0) t->c_iflag |= INPCK;
  if (s.stopHalves > 2) t->c_cflag |= CSTOPB;
  t->c_cc[VEOF] = 26;
  t->c_cc[VMIN] = 0;  // reads return at once; the time-outs are polls
  t->c_cc[VTIME] = 0;
  cfsetispeed(t, speed);
  cfsetospeed(t, speed);
  return true;
}

int PlatformSerialOpen(const SerialSettings& s, bool read, bool write, int* fd) {
  *fd = -1;
  const std::string path = SerialDevicePath(s.port);
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  int handle;
  do {
    handle = ::open(path.c_str(), flags);
  } while (handle < 0 && errno == EINTR);
  if (handle < 0) return errno;
  termios t{};
  int error = 0;
  if (::tcgetattr(handle, &t) != 0) {
    error = errno;
  } else if (!SerialTermios(s, &t)) {
    error = EINVAL;
  } else if (::tcsetattr(handle, TCSANOW, &t) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(handle);
    return error;
  }
  // The port is ours alone; a terminal without modem lines (a pseudo-terminal) just says no
  // to the RTS request, which is no fault.
  ::ioctl(handle, TIOCEXCL);
  int rts = TIOCM_RTS;
  ::ioctl(handle, s.rtsOff ? TIOCMBIC : TIOCMBIS, &rts);
  *fd = handle;
  return 0;
}

int PlatformSerialRead(int fd, void* buffer, uint64_t count, int32_t timeoutMs, uint64_t* done) {
  const int64_t deadline = MillisecondClock() + (timeoutMs > 0 ? timeoutMs : 0);
  // A read that times out returns what arrived, without an error.
  const int result = Transfer(fd, static_cast<char*>(buffer), count, false, deadline, done);
  return result == ETIMEDOUT ? 0 : result;
}

int PlatformSerialWrite(int fd, const void* bytes, uint64_t count, int32_t timeoutMs,
                        uint64_t* done) {
  // A write time-out of 0 means none: the write waits until the port takes every byte.
  const int64_t deadline = timeoutMs > 0 ? MillisecondClock() + timeoutMs : INT64_MAX;
  return Transfer(fd, const_cast<char*>(static_cast<const char*>(bytes)), count, true, deadline,
                  done);
}

int64_t PlatformSerialWaiting(int fd) {
  int waiting = 0;
  if (::ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) return 0;
  return waiting;
}

}  // namespace runtime
