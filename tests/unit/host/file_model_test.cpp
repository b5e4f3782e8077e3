// Random sequences of OPEN, PRINT #, SEEK, CLOSE, LOCK and UNLOCK over a few files, checked
// against a plain model of the files' bytes and the open numbers.
#include <array>
#include <random>

#include "ground/error_codes.h"
#include "host_fixture.h"

using namespace runtime;

namespace {

// The model uses files m0, m1 and m2 in the fixture's folder and file numbers 1 to 4, so numbers
// often collide on one file and on each other.
constexpr int kFiles = 3;
constexpr int kNumbers = 4;

// The model's view of one file number. position is a zero-based byte offset; the checks compare it
// with SEEK(), which is one-based, as position + 1.
struct ModelNumber {
  bool open = false;
  int file = 0;
  int32_t mode = 0;  // kInput, kOutput or kAppend as opened
  int64_t position = 0;
  bool locked = false;
};

// exists becomes true at the first OPEN that creates a file, so an INPUT open of a file that was
// never created expects kFileNotFound. numbers is indexed directly by file number, which leaves
// slot 0 unused.
struct Model {
  std::array<std::string, kFiles> bytes;
  std::array<bool, kFiles> exists{};
  std::array<ModelNumber, kNumbers + 1> numbers;  // by file number, 0 unused
};

// Runs 25 seeds of 300 steps each. After every step it checks, for each number, whether it is
// open, its LOF and SEEK(), and for INPUT opens its EOF. At the end of a seed it compares the
// files' bytes, and after all seeds it compares the descriptor count.
TEST_F(FileTest, RandomSequencesMatchAModelAndLeaveNoDescriptorOpen) {
  const int descriptorsBefore = OpenDescriptorCount();
  for (uint32_t seed = 1; seed <= 25; ++seed) {
    // Each seed gets its own generator, so a failure reported with "seed N" can be replayed.
    std::mt19937 random(seed);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    Model model;
    // Files from the previous seed stay in the folder, so they are removed here to match a model
    // that starts with no file.
    for (int f = 0; f < kFiles; ++f) std::filesystem::remove(Path("m" + std::to_string(f)));
    for (int step = 0; step < 300; ++step) {
      const int32_t n = 1 + pick(kNumbers);
      ModelNumber& num = model.numbers[static_cast<size_t>(n)];
      uint32_t expected = 0;
      std::string what;
      // PRINT has two cases, so it is drawn twice as often as OPEN, SEEK or CLOSE. The default
      // case takes the value 5, LOCK or UNLOCK.
      switch (pick(6)) {
        case 0: {  // OPEN
          const int file = pick(kFiles);
          const int32_t mode =
              std::array<int32_t, 3>{kInput, kOutput, kAppend}[static_cast<size_t>(pick(3))];
          what = "OPEN m" + std::to_string(file) + " mode " + std::to_string(mode) + " #" +
                 std::to_string(n);
          // An open number is checked before the file's existence, so OPEN on an open number is
          // kFileAlreadyOpen even for an INPUT of a missing file.
          if (num.open) {
            expected = kFileAlreadyOpen;
          } else if (mode == kInput && !model.exists[static_cast<size_t>(file)]) {
            expected = kFileNotFound;
          } else {
            std::string& bytes = model.bytes[static_cast<size_t>(file)];
            model.exists[static_cast<size_t>(file)] = true;
            // OUTPUT empties the file. APPEND starts at the current size, while INPUT and OUTPUT
            // start at 0. A new open is never locked.
            if (mode == kOutput) bytes.clear();
            num = ModelNumber{true, file, mode,
                              mode == kAppend ? static_cast<int64_t>(bytes.size()) : 0, false};
          }
          EXPECT_EQ(Open("m" + std::to_string(file), mode, n), expected) << what;
          break;
        }
        case 1:
        case 2: {  // PRINT #n, item[;] with or without the space and the line end
          // The item is 0 to 11 random lowercase letters. With no space and no line end, an empty
          // item writes nothing.
          std::string item(static_cast<size_t>(pick(12)), 'a');
          for (char& c : item) c = static_cast<char>('a' + pick(26));
          const bool space = pick(2) == 0;
          const bool end = pick(2) == 0;
          what = "PRINT #" + std::to_string(n) + " " + item;
          if (!num.open) {
            expected = kBadFileNameOrNumber;
          } else if (num.mode == kInput) {
            expected = kBadFileMode;
          } else {
            // The comma flag passed to PRINT is false, so no zone padding is modelled. For
            // example, "ab" with the space and the line end gives "ab \r\n", which is 5 bytes.
            std::string written = item + (space ? " " : "") + (end ? "\r\n" : "");
            std::string& bytes = model.bytes[static_cast<size_t>(num.file)];
            // After a SEEK the position can lie past the end of the bytes, which is why the resize
            // below may fill a gap.
            const size_t at = static_cast<size_t>(num.position);
            // Writing past the end fills the gap with zero bytes; writing nothing changes nothing.
            if (!written.empty() && bytes.size() < at + written.size())
              bytes.resize(at + written.size(), '\0');
            if (!written.empty()) bytes.replace(at, written.size(), written);
            num.position += static_cast<int64_t>(written.size());
          }
          // The statement runs whatever the model expects. The error it left pending is then
          // compared.
          PrintFileStatement(n, Str(item), space, false, end);
          EXPECT_EQ(TakeError(), expected) << what;
          break;
        }
        case 3: {  // SEEK
          // p ranges from -2 to 37. Values below 1 are refused and leave the position as it was.
          // SEEK 5 sets the zero-based position 4, and SEEK() then reports 5.
          const int64_t p = pick(40) - 2;
          what = "SEEK #" + std::to_string(n) + ", " + std::to_string(p);
          if (!num.open) {
            expected = kBadFileNameOrNumber;
          } else if (p < 1) {
            expected = kBadRecordNumber;
          } else {
            num.position = p - 1;
          }
          SeekStatement(n, p);
          EXPECT_EQ(TakeError(), expected) << what;
          break;
        }
        case 4: {  // CLOSE one, now and then all
          // About one CLOSE in eight closes every number.
          if (pick(8) == 0) {
            what = "CLOSE";
            for (ModelNumber& m : model.numbers) m = ModelNumber{};
            CloseStatement(0, 0);
          } else {
            what = "CLOSE #" + std::to_string(n);
            num = ModelNumber{};
            // Closing a number that is not open is expected to raise nothing, the same as closing
            // an open one.
            CloseStatement(n, kCloseNumberGiven);
          }
          EXPECT_EQ(TakeError(), 0u) << what;
          break;
        }
        default: {  // LOCK or UNLOCK the whole file
          const bool unlock = pick(2) == 0;
          what = (unlock ? "UNLOCK #" : "LOCK #") + std::to_string(n);
          if (!num.open) {
            expected = kBadFileNameOrNumber;
          } else if (unlock) {
            // UNLOCK of a number that holds no lock is kPermissionDenied.
            if (num.locked) {
              num.locked = false;
            } else {
              expected = kPermissionDenied;
            }
          } else {
            // A second LOCK on a number that is already locked is refused as well.
            bool refused = num.locked;
            // Only other open numbers on the same file that hold a lock can refuse the new lock.
            for (int32_t m = 1; m <= kNumbers; ++m) {
              const ModelNumber& other = model.numbers[static_cast<size_t>(m)];
              if (m == n || !other.open || !other.locked || other.file != num.file) continue;
              // Read-only opens take shared locks: only a writer on either side conflicts.
              if (other.mode != kInput || num.mode != kInput) refused = true;
            }
            if (refused) {
              expected = kPermissionDenied;
            } else {
              num.locked = true;
            }
          }
          if (unlock) {
            UnlockStatement(n, 0, 0, 0);
          } else {
            LockStatement(n, 0, 0, 0);
          }
          EXPECT_EQ(TakeError(), expected) << what;
        }
      }
      for (int32_t m = 1; m <= kNumbers; ++m) {
        const ModelNumber& check = model.numbers[static_cast<size_t>(m)];
        ASSERT_EQ(FileNumberOpen(m), check.open)
            << "seed " << seed << " step " << step << " " << what;
        if (!check.open) continue;
        const auto size = static_cast<int64_t>(model.bytes[static_cast<size_t>(check.file)].size());
        EXPECT_EQ(LofFunction(m), size) << "seed " << seed << " step " << step << " " << what;
        EXPECT_EQ(SeekFunction(m), check.position + 1) << "seed " << seed << " step " << step;
        // EOF is checked only for INPUT opens. It is -1 once the position reaches the size: a
        // 3-byte file at position 3 gives -1, and at position 2 gives 0.
        if (check.mode == kInput) {
          EXPECT_EQ(EofFunction(m), check.position >= size ? -1 : 0)
              << "seed " << seed << " step " << step;
        }
      }
      // The checking functions must leave no error pending on open numbers.
      ASSERT_EQ(TakeError(), 0u);
      // Stops at the first failing step so that one divergence does not flood the output with
      // follow-on failures.
      if (HasFailure()) return;
    }
    // Every number is closed before the files are read back. Each created file must then match the
    // model byte for byte, zero-filled gaps included.
    CloseStatement(0, 0);
    for (int f = 0; f < kFiles; ++f) {
      if (model.exists[static_cast<size_t>(f)]) {
        EXPECT_EQ(ReadFile("m" + std::to_string(f)), model.bytes[static_cast<size_t>(f)])
            << "seed " << seed;
      }
    }
  }
  // Every descriptor opened over all seeds must have been released.
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

}  // namespace
