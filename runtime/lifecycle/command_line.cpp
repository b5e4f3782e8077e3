// COMMAND$ and the CHAIN hand-over check.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "lifecycle/lifecycle_internal.h"
#include "values/values.h"

namespace runtime {

BasicString* commandLine = nullptr;

namespace {

constexpr std::string_view kChainTag = "(unique-tag:=/@*$+-)chain";
constexpr size_t kMarkerLength = 32;  // the tag (20) and "chainNNN.tmp" (12)
constexpr size_t kHandOverNameLength = 12;

// Reads the whole hand-over file; false when it cannot be opened or read.
bool ReadHandOverFile(const std::string& name, std::string* contents) {
  int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    contents->append(buffer, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

}  // namespace

std::string JoinArguments(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

ChainHandOver CheckChainMarker(std::string_view text) {
  ChainHandOver result;
  result.remaining = std::string(text);
  if (text.size() < kMarkerLength) return result;
  if (text.substr(text.size() - 4) != ".tmp") return result;
  if (text.substr(text.size() - kMarkerLength, kChainTag.size()) != kChainTag) return result;
  result.present = true;
  result.fileName = std::string(text.substr(text.size() - kHandOverNameLength));
  size_t keep = text.size() - kMarkerLength;
  if (keep > 0) --keep;  // the space before the marker
  result.remaining = std::string(text.substr(0, keep));
  return result;
}

BasicString* CommandFunction() {
  if (commandLine == nullptr) return NewStringCopy("", 0, true);
  return NewStringCopy(commandLine->text, commandLine->length, true);
}

void ChainHandOverCheck() {
  if (commandLine == nullptr) return;
  ChainHandOver handOver = CheckChainMarker(std::string_view(
      reinterpret_cast<const char*>(commandLine->text), static_cast<size_t>(commandLine->length)));
  if (!handOver.present) return;
  std::string directory;
  if (ReadHandOverFile(handOver.fileName, &directory)) {
    unlink(handOver.fileName.c_str());
    // The file holds the directory, possibly followed by a line end or a terminating zero.
    while (!directory.empty() &&
           (directory.back() == '\n' || directory.back() == '\r' || directory.back() == '\0')) {
      directory.pop_back();
    }
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
      // The directory of the chaining program is gone: keep the current one.
    }
  }
  BasicString* shortened = NewStringCopy(handOver.remaining.data(),
                                         static_cast<int32_t>(handOver.remaining.size()), false);
  FreeString(commandLine);
  commandLine = shortened;
}

}  // namespace runtime
