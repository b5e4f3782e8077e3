// Platform layer: the Linux calls behind the runtime's file layer.
//
// Each call returns 0 on success or the errno value of the failing system call; the file
// layer turns those into its own result codes. Every descriptor is opened close-on-exec.
// Byte-range locks are open-file-description locks (F_OFD_SETLK): they belong to one open,
// so two opens of one file conflict even inside one process, and closing the descriptor
// releases them.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace runtime {

// Opens path for reading, writing or both; create makes a missing file (mode 0666 less the
// umask), otherwise the file must exist. Never truncates. *fd is -1 on failure.
int PlatformOpenFile(const char* path, bool read, bool write, bool create, int* fd);
// Closes a descriptor (its locks go with it). Errors are ignored: the descriptor is gone.
void PlatformCloseFile(int fd);
// Device and inode of an open descriptor: the identity of the file behind it.
int PlatformFileIdentity(int fd, uint64_t* device, uint64_t* inode);
// Size in bytes of the file behind fd.
int PlatformFileSize(int fd, int64_t* size);
// Cuts the file to length 0.
int PlatformTruncateFile(int fd);
// True when path names an existing folder.
bool PlatformFolderExists(const char* path);

// Reads up to count bytes at offset (the descriptor's own offset is not used); *done gets
// the bytes read, fewer than count only at the end of the file or on an error.
int PlatformReadAt(int fd, int64_t offset, void* buffer, uint64_t count, uint64_t* done);
// Writes count bytes at offset; *done gets the bytes written.
int PlatformWriteAt(int fd, int64_t offset, const void* bytes, uint64_t count, uint64_t* done);

// Byte-range lock of length bytes from start (length 0: to the end of any file size).
// exclusive asks for a write lock (needs write access), otherwise a read lock. A range
// held by another open gives EAGAIN at once (no waiting).
int PlatformLockRange(int fd, int64_t start, int64_t length, bool exclusive);
int PlatformUnlockRange(int fd, int64_t start, int64_t length);

}  // namespace runtime
