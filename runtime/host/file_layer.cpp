// The open-file records and their operations: open with the sharing rules, close, size,
// position, read, write and byte-range locks, over the platform's file and serial calls.
#include "host/file_layer.h"

#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform_files.h"
#include "platform/platform_serial.h"
#include "values/values.h"

namespace runtime {

namespace {

// The records, their descriptors and the free indices. Program thread (and the shutdown
// once the program thread has parked).
struct FileSlotTable {
  // Only TakeSlot appends, and it appends to records and handles together, so the two vectors
  // always have the same length and share one index.
  std::vector<OpenFileRecord> records;  // by record index
  std::vector<int> handles;             // descriptor of each record, -1 when closed
  std::vector<int32_t> freeSlots;       // released indices, reused last-in first-out
  // Pre-incremented before each use, so the first open gets fileId 1, and an index taken again
  // still gets a new identity.
  uint64_t nextFileId = 0;              // counts every record taken
};
FileSlotTable slots;

// True only for an index inside the table whose record is open. A negative, too large or released
// index gives false, which each public operation turns into kSlotBadSlot.
bool ValidOpenSlot(int32_t r) {
  return r >= 0 && static_cast<size_t>(r) < slots.records.size() &&
         slots.records[static_cast<size_t>(r)].isOpen;
}

// Takes the most recently freed index if there is one; otherwise it appends a record and a -1
// handle. For example, with three records and no free indices it returns 3. In both cases the
// record is reset, so a reused index carries no old position, locks or buffer.
int32_t TakeSlot() {
  int32_t r;
  if (!slots.freeSlots.empty()) {
    r = slots.freeSlots.back();
    slots.freeSlots.pop_back();
  } else {
    r = static_cast<int32_t>(slots.records.size());
    slots.records.emplace_back();
    slots.handles.push_back(-1);
  }
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  rec = OpenFileRecord{};
  rec.fileId = ++slots.nextFileId;
  slots.handles[static_cast<size_t>(r)] = -1;
  return r;
}

// Gives back a record that never opened.
void DropSlot(int32_t r) {
  // The whole record is reset, and nothing of a failed open remains for a later search to match.
  // The index becomes the next one TakeSlot hands out.
  slots.records[static_cast<size_t>(r)] = OpenFileRecord{};
  slots.handles[static_cast<size_t>(r)] = -1;
  slots.freeSlots.push_back(r);
}

// True when an open of this file with the given access and share bits clashes with one
// already open in this process: either side asks for an access the other refuses.
bool SharingConflict(uint64_t device, uint64_t inode, bool read, bool write, uint32_t share) {
  // Only open file records take part; serial records have a nonzero port and are skipped. Files
  // are matched by device and inode, so two different paths to the same file still clash.
  for (const OpenFileRecord& other : slots.records) {
    if (!other.isOpen || other.serial.port != 0 || other.device != device || other.inode != inode)
      continue;
    if ((read && other.denyRead) || (write && other.denyWrite)) return true;
    // For example, an open that already reads clashes with a new open whose share bit 1 refuses
    // readers. An open that already refuses writers clashes with a new open that asks to write.
    if ((other.canRead && (share & 1u) != 0) || (other.canWrite && (share & 2u) != 0)) return true;
  }
  return false;
}

// One open attempt with the sharing check: 0 and *fd, or an errno (EAGAIN for a sharing
// conflict).
int TryOpen(const std::string& path, bool read, bool write, bool create, uint32_t share, int* fd,
            uint64_t* device, uint64_t* inode) {
  // The file is opened before the check because its identity comes from the descriptor. On a clash
  // or an identity failure, the descriptor is closed and *fd is set to -1, so the caller never
  // holds a half-made handle.
  int error = PlatformOpenFile(path.c_str(), read, write, create, fd);
  if (error != 0) return error;
  error = PlatformFileIdentity(*fd, device, inode);
  if (error == 0 && SharingConflict(*device, *inode, read, write, share)) error = EAGAIN;
  if (error != 0) {
    PlatformCloseFile(*fd);
    *fd = -1;
  }
  return error;
}

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
  // For example, "a/b/c.txt" gives "a/b", "/x" gives "/" and "x" gives ".".
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int32_t OpenSerial(int32_t r, const SerialSettings& settings) {
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  // A port is never shared: a second open of it, here or elsewhere, finds it unavailable.
  for (const OpenFileRecord& other : slots.records) {
    if (other.isOpen && other.serial.port == settings.port) return kSlotDeviceUnavailable;
  }
  // The direction comes from the access bits FileSlotOpen set. The descriptor and settings are
  // stored only after the platform open succeeds; setting isOpen is left to the caller.
  int fd = -1;
  if (PlatformSerialOpen(settings, rec.canRead != 0, rec.canWrite != 0, &fd) != 0)
    return kSlotDeviceUnavailable;
  rec.serial = settings;
  slots.handles[static_cast<size_t>(r)] = fd;
  return kSlotOk;
}

// Writes bytes to a serial device; in text mode with LF a line feed follows every carriage
// return that is not already followed by one.
int32_t SerialWrite(const OpenFileRecord& rec, int fd, const uint8_t* bytes, uint64_t count) {
  std::string expanded;
  // For example, 'A',13,'B' is sent as 'A',13,10,'B', and 13,10 is sent unchanged. A 13 at the end
  // of the buffer also gets a 10, since nothing after it is in this write.
  if (!rec.serial.binary && rec.serial.lineFeed) {
    expanded.reserve(count + 8);
    for (uint64_t i = 0; i < count; ++i) {
      expanded.push_back(static_cast<char>(bytes[i]));
      if (bytes[i] == 13 && (i + 1 >= count || bytes[i + 1] != 10)) expanded.push_back('\n');
    }
    bytes = reinterpret_cast<const uint8_t*>(expanded.data());
    count = expanded.size();
  }
  uint64_t done = 0;
  const int error = PlatformSerialWrite(fd, bytes, count, rec.serial.csMs, &done);
  // A timeout after csMs counts as a short write, not as a system error.
  if (error == ETIMEDOUT) return kSlotShortWrite;
  if (error != 0) return TransferResultForErrno(error);
  return done < count ? kSlotShortWrite : kSlotOk;
}

// Both ranges are inclusive, and a last of -1 never ends before anything. Held 10..19 and new
// 20..-1 do not overlap, since 19 < 20. Held 10..-1 and new 0..9 do not overlap either, but new
// 0..10 does.
bool RangesOverlap(const LockedRange& a, int64_t first, int64_t last) {
  const bool aBeforeB = a.last != -1 && a.last < first;
  const bool bBeforeA = last != -1 && last < a.first;
  return !aBeforeB && !bBeforeA;
}

}  // namespace

bool SystemFileName(std::string_view name, std::string* path) {
  // The copy is rewritten in place. On a zero byte it returns false with the path only partly
  // converted.
  path->assign(name.data(), name.size());
  for (char& c : *path) {
    if (c == '\0') return false;
    if (c == '\\') c = '/';
  }
  return true;
}

int32_t OpenResultForErrno(int error, bool folderExists) {
  switch (error) {
    // ENOENT is split with the folder check, because the errno alone does not tell a missing file
    // from a missing folder. The EAGAIN that TryOpen gives for a sharing clash becomes
    // kSlotDenied.
    case ENOENT:
      return folderExists ? kSlotNotFound : kSlotPathNotFound;
    case ENOTDIR:
      return kSlotPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
    case EBUSY:
    case EAGAIN:
      return kSlotDenied;
    case ENXIO:
    case ENODEV:
      return kSlotDeviceUnavailable;
    case EMFILE:
    case ENFILE:
    case EIO:
      return kSlotSystemError;
    default:
      return kSlotNotFound;
  }
}

int32_t TransferResultForErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EAGAIN:
      return kSlotDenied;
    case EBADF:
      return kSlotNotAllowed;
    case EINVAL:
      return kSlotNegative;  // an offset the system refuses
    default:
      return kSlotSystemError;
  }
}

// Takes a record, sets its access and deny bits, then treats the name as a serial device or as a
// path. Each failure gives the index back through DropSlot before returning the code. A null or
// empty name becomes an empty view.
int32_t FileSlotOpen(const BasicString* name, uint32_t access, uint32_t share, int32_t kind) {
  const std::string_view text = name != nullptr && name->length > 0
                                    ? std::string_view(reinterpret_cast<const char*>(name->text),
                                                       static_cast<size_t>(name->length))
                                    : std::string_view();
  const int32_t r = TakeSlot();
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  rec.canRead = (access & 1u) != 0;
  rec.canWrite = (access & 2u) != 0;
  rec.denyRead = (share & 1u) != 0;
  rec.denyWrite = (share & 2u) != 0;

  SerialSettings settings;
  const SerialNameKind device = ParseSerialName(text, &settings);
  if (device == kSerialMalformed) {
    DropSlot(r);
    return kSlotBadDeviceName;
  }
  if (device == kSerialDevice) {
    const int32_t result = OpenSerial(r, settings);
    if (result != kSlotOk) {
      DropSlot(r);
      return result;
    }
    slots.records[static_cast<size_t>(r)].isOpen = 1;
    return r;
  }

  std::string path;
  if (!SystemFileName(text, &path)) {
    DropSlot(r);
    return kSlotBadDeviceName;  // a zero byte inside a name: a bad file name
  }
  int fd = -1;
  uint64_t dev = 0;
  uint64_t ino = 0;
  // Kind 0 opens only an existing file; kinds 1 to 3 may create it.
  int error = TryOpen(path, rec.canRead, rec.canWrite, kind != 0, share, &fd, &dev, &ino);
  // For kind 3, read-only is tried next and then write-only, each with create, and the access bits
  // are rewritten to what was granted. If all three attempts fail, the last attempt's errno is
  // reported.
  if (error != 0 && kind == 3) {
    error = TryOpen(path, true, false, true, share, &fd, &dev, &ino);
    if (error == 0) {
      rec.canRead = 1;
      rec.canWrite = 0;
    } else {
      error = TryOpen(path, false, true, true, share, &fd, &dev, &ino);
      if (error == 0) {
        rec.canRead = 0;
        rec.canWrite = 1;
      }
    }
  }
  // Truncation comes after TryOpen's sharing check, so an open that clashes leaves the file's
  // contents alone. An empty file skips the truncate call.
  if (error == 0 && kind == 2) {
    int64_t size = 0;
    error = PlatformFileSize(fd, &size);
    if (error == 0 && size > 0) error = PlatformTruncateFile(fd);
    if (error != 0) {
      PlatformCloseFile(fd);
      fd = -1;
    }
  }
  if (error != 0) {
    DropSlot(r);
    // The folder is checked only after a failure, to choose between not found and path not found.
    return OpenResultForErrno(error, PlatformFolderExists(FolderOf(path).c_str()));
  }
  rec.device = dev;
  rec.inode = ino;
  rec.isOpen = 1;
  slots.handles[static_cast<size_t>(r)] = fd;
  return r;
}

// The file number is unbound only while the number table still maps it to this index. The
// descriptor stays open; FileSlotClose closes it.
int32_t FileSlotRelease(int32_t r) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  if (rec.fileNumber > 0 && FileNumberRecord(rec.fileNumber) == r) UnbindFileNumber(rec.fileNumber);
  rec.fileNumber = 0;
  rec.isOpen = 0;
  slots.freeSlots.push_back(r);
  return kSlotOk;
}

int32_t FileSlotClose(int32_t r) {
  // The record can still be reached after Release, which only clears isOpen and queues the index;
  // nothing takes the index before this function returns.
  if (FileSlotRelease(r) != kSlotOk) return kSlotBadSlot;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  std::free(rec.recordBuffer);
  rec.recordBuffer = nullptr;
  rec.fieldList = nullptr;  // FIELD bindings would be detached here
  rec.locks.clear();
  PlatformCloseFile(slots.handles[static_cast<size_t>(r)]);  // the locks go with the handle
  slots.handles[static_cast<size_t>(r)] = -1;
  return kSlotOk;
}

int64_t FileSlotSize(int32_t r) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  int64_t size = 0;
  // A failed size query, for example on a serial device, gives -3. The int64 return carries both
  // sizes and negative codes.
  if (PlatformFileSize(slots.handles[static_cast<size_t>(r)], &size) != 0) return kSlotNotAllowed;
  return size;
}

int32_t FileSlotSeek(int32_t r, int64_t offset) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  if (offset < 0) return kSlotNegative;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  if (rec.serial.port != 0) return kSlotNotAllowed;
  // Only the position is stored here; reads and writes pass it to the platform call at that
  // offset.
  rec.filePosition = offset;
  return kSlotOk;
}

int64_t FileSlotPosition(int32_t r) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  return slots.records[static_cast<size_t>(r)].filePosition;
}

int32_t FileSlotRead(int32_t r, int64_t offset, void* buffer, uint64_t count, uint64_t* done) {
  *done = 0;
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  if (!rec.canRead) return kSlotNotAllowed;
  if (offset < -1) return kSlotNegative;
  if (offset >= 0) {
    const int32_t seek = FileSlotSeek(r, offset);
    if (seek != kSlotOk) return seek;
  }
  const int fd = slots.handles[static_cast<size_t>(r)];
  const int error = rec.serial.port != 0
                        ? PlatformSerialRead(fd, buffer, count, rec.serial.dsMs, done)
                        : PlatformReadAt(fd, rec.filePosition, buffer, count, done);
  // The position advances by the bytes actually read, even when the read then fails. A serial
  // device has no position.
  if (rec.serial.port == 0) rec.filePosition += static_cast<int64_t>(*done);
  if (error != 0) return TransferResultForErrno(error);
  // For example, asking for 128 bytes with 100 left gives done 100, zeroes bytes 100 to 127, sets
  // shortRead and returns -10. A full read clears shortRead.
  if (*done < count) {
    std::memset(static_cast<uint8_t*>(buffer) + *done, 0, count - *done);
    rec.shortRead = 1;
    return kSlotEnded;
  }
  rec.shortRead = 0;
  return kSlotOk;
}

int32_t FileSlotWrite(int32_t r, int64_t offset, const void* bytes, uint64_t count) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  if (!rec.canWrite) return kSlotNotAllowed;
  if (offset < -1) return kSlotNegative;
  if (offset >= 0) {
    const int32_t seek = FileSlotSeek(r, offset);
    if (seek != kSlotOk) return seek;
  }
  const int fd = slots.handles[static_cast<size_t>(r)];
  // An explicit offset on a serial record has already failed in FileSlotSeek, so only -1 gets this
  // far.
  if (rec.serial.port != 0) return SerialWrite(rec, fd, static_cast<const uint8_t*>(bytes), count);
  uint64_t done = 0;
  const int error = PlatformWriteAt(fd, rec.filePosition, bytes, count, &done);
  // The position advances by the bytes written, even when the write reports an error.
  rec.filePosition += static_cast<int64_t>(done);
  if (error != 0) return TransferResultForErrno(error);
  return done < count ? kSlotShortWrite : kSlotOk;
}

int32_t FileSlotLock(int32_t r, int64_t first, int64_t last) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  if (first < 0 || last < -1 || (last != -1 && last < first)) return kSlotNegative;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  // A range of this open may not be locked twice, as with the other opens.
  for (const LockedRange& held : rec.locks) {
    if (RangesOverlap(held, first, last)) return kSlotDenied;
  }
  // An open-ended range is passed with length 0. Bytes 10 to 19 give length 10.
  const int64_t length = last == -1 ? 0 : last - first + 1;
  const int error =
      PlatformLockRange(slots.handles[static_cast<size_t>(r)], first, length, rec.canWrite != 0);
  // EAGAIN means another holder has the range; any other failure is a system error.
  if (error != 0) return error == EAGAIN ? kSlotDenied : kSlotSystemError;
  // The range is recorded only after the system lock succeeds, so unlock finds only ranges that
  // are really held.
  rec.locks.push_back(LockedRange{first, last});
  return kSlotOk;
}

int32_t FileSlotUnlock(int32_t r, int64_t first, int64_t last) {
  if (!ValidOpenSlot(r)) return kSlotBadSlot;
  if (first < 0 || last < -1 || (last != -1 && last < first)) return kSlotNegative;
  OpenFileRecord& rec = slots.records[static_cast<size_t>(r)];
  // Only a range exactly as it was locked can be unlocked.
  for (size_t i = 0; i < rec.locks.size(); ++i) {
    if (rec.locks[i].first != first || rec.locks[i].last != last) continue;
    const int64_t length = last == -1 ? 0 : last - first + 1;
    if (PlatformUnlockRange(slots.handles[static_cast<size_t>(r)], first, length) != 0)
      return kSlotSystemError;
    // The range is erased only after the platform unlock succeeds, so a failed unlock leaves it
    // recorded.
    rec.locks.erase(rec.locks.begin() + static_cast<std::ptrdiff_t>(i));
    return kSlotOk;
  }
  return kSlotDenied;
}

OpenFileRecord* FileSlotRecord(int32_t r) {
  // The pointer points into the records vector, so an append in TakeSlot during a later open can
  // move it; it must not be kept across an open.
  return ValidOpenSlot(r) ? &slots.records[static_cast<size_t>(r)] : nullptr;
}

int FileSlotHandle(int32_t r) {
  return ValidOpenSlot(r) ? slots.handles[static_cast<size_t>(r)] : -1;
}

}  // namespace runtime
