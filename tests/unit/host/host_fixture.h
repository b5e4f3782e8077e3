// Shared fixture of the file tests: a fresh string store, no pending error, no open file,
// and a temporary folder (mkdtemp) removed afterwards.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ground/ground.h"
#include "host/file_layer.h"
#include "host/host.h"
#include "values/values.h"

using namespace runtime;

// Number of descriptors the process holds (entries of /proc/self/fd, less the one reading it).
inline int OpenDescriptorCount() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count - 1;
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StringStoreStartup();
    ClearError();
    CloseAllFiles();
    char pattern[] = "/tmp/trevana-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    CloseAllFiles();
    ClearError();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static void ClearError() { errorState.pendingError.store(0, std::memory_order_relaxed); }
  static uint32_t PendingError() { return errorState.pendingError.load(std::memory_order_relaxed); }
  // The pending error, cleared for the next statement.
  static uint32_t TakeError() {
    const uint32_t e = PendingError();
    ClearError();
    return e;
  }

  // A string variable holding text (kept until the next test's store reset).
  static BasicString* Str(const std::string& text) {
    BasicString* s = NewString(static_cast<uint32_t>(text.size()), false);
    if (!text.empty()) std::memcpy(s->text, text.data(), text.size());
    return s;
  }
  std::string Path(const std::string& name) const { return folder + "/" + name; }
  BasicString* Name(const std::string& name) const { return Str(Path(name)); }

  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // OPEN name FOR mode AS #n (mode as OpenStatement takes it); the error it raised.
  uint32_t Open(const std::string& name, int32_t mode, int32_t n, int32_t access = 0,
                int32_t lock = 0) {
    runtime::OpenStatement(Name(name), mode, access, lock, n, 0, 0);
    return TakeError();
  }
  uint32_t OpenLen(const std::string& name, int32_t mode, int32_t n, int64_t length) {
    runtime::OpenStatement(Name(name), mode, 0, 0, n, length, kOpenLengthGiven);
    return TakeError();
  }
  static runtime::OpenFileRecord* RecordOfNumber(int32_t n) {
    return runtime::FileSlotRecord(runtime::FileNumberRecord(n));
  }

  std::string folder;
};

// The modes as OpenStatement numbers them.
enum : int32_t { kRandom = 1, kBinary = 2, kInput = 3, kOutput = 4, kAppend = 5 };
