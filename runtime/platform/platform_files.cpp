// The file calls of the platform layer: open(2), pread/pwrite, fstat and OFD locks.
#include "platform/platform_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace runtime {

namespace {

// One system call moves at most this many bytes on Linux; larger transfers loop.
constexpr uint64_t kMaxChunk = 0x7ffff000u;

}  // namespace

// Thin wrappers over Linux file calls, each returning 0 or the errno of the failing call so the
// file layer can map it. Reads and writes work at explicit offsets and loop in chunks until the
// count is met, the file ends or an error stops them. Range locks and unlocks share SetLock, which
// retries F_OFD_SETLK after EINTR.
int PlatformOpenFile(const char* path, bool read, bool write, bool create, int* fd) {
  int flags = O_CLOEXEC | O_NOCTTY;
  // Neither read nor write still opens read-only, since O_RDONLY is the fallback.
  flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  if (create) flags |= O_CREAT;
  int result;
  do {
    // The 0666 mode only matters when O_CREAT is set; a signal arriving during the open just
    // repeats the call.
    result = ::open(path, flags, 0666);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    *fd = -1;
    return errno;
  }
  // Linux opens a folder read-only; a folder is no file to read or write.
  struct stat st {};
  if (::fstat(result, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(result);
    *fd = -1;
    return EISDIR;
  }
  *fd = result;
  return 0;
}

void PlatformCloseFile(int fd) {
  if (fd >= 0) ::close(fd);
}

int PlatformFileIdentity(int fd, uint64_t* device, uint64_t* inode) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  *device = static_cast<uint64_t>(st.st_dev);
  *inode = static_cast<uint64_t>(st.st_ino);
  return 0;
}

int PlatformFileSize(int fd, int64_t* size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno;
  *size = static_cast<int64_t>(st.st_size);
  return 0;
}

int PlatformTruncateFile(int fd) {
  if (::ftruncate(fd, 0) != 0) return errno;
  return 0;
}

bool PlatformFolderExists(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int PlatformReadAt(int fd, int64_t offset, void* buffer, uint64_t count, uint64_t* done) {
  auto* bytes = static_cast<char*>(buffer);
  uint64_t total = 0;
  while (total < count) {
    // The chunk is capped at kMaxChunk: a count of 0x80000000 moves 0x7ffff000 bytes first, then
    // the remaining 0x1000.
    const uint64_t chunk = count - total < kMaxChunk ? count - total : kMaxChunk;
    const ssize_t n =
        ::pread(fd, bytes + total, chunk, static_cast<off_t>(offset + static_cast<int64_t>(total)));
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return errno;
    }
    // An end of file returns 0 with *done below count, so callers compare *done with count, not
    // the result.
    if (n == 0) break;  // end of the file
    total += static_cast<uint64_t>(n);
  }
  *done = total;
  return 0;
}

int PlatformWriteAt(int fd, int64_t offset, const void* bytes, uint64_t count, uint64_t* done) {
  const auto* data = static_cast<const char*>(bytes);
  uint64_t total = 0;
  while (total < count) {
    const uint64_t chunk = count - total < kMaxChunk ? count - total : kMaxChunk;
    const ssize_t n =
        ::pwrite(fd, data + total, chunk, static_cast<off_t>(offset + static_cast<int64_t>(total)));
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return errno;
    }
    // A write that moves nothing ends the loop with result 0 and a short *done instead of retrying
    // forever.
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
  }
  *done = total;
  return 0;
}

namespace {

int SetLock(int fd, short type, int64_t start, int64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required by OFD locks
  int result;
  do {
    result = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (result < 0 && errno == EINTR);
  // A conflicting range fails at once with EAGAIN or EACCES, because F_OFD_SETLK never waits.
  return result == 0 ? 0 : errno;
}

}  // namespace

int PlatformLockRange(int fd, int64_t start, int64_t length, bool exclusive) {
  const int error = SetLock(fd, exclusive ? F_WRLCK : F_RDLCK, start, length);
  return error == EACCES ? EAGAIN : error;  // both mean "held by another open"
}

int PlatformUnlockRange(int fd, int64_t start, int64_t length) {
  return SetLock(fd, F_UNLCK, start, length);
}

}  // namespace runtime
