// The driver's snapshot: writes a frame as an 8-bit RGB PNG file, pixel for pixel.
#include <string>
#include <vector>

#include "driver/driver.h"
#include "platform/png_file.h"

using namespace runtime;

bool WriteSnapshotPng(const std::string& path, int32_t width, int32_t height,
                      const std::vector<uint32_t>& pixels, std::string* error) {
  if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) ||
      !runtime::WritePngFile(path.c_str(), width, height, pixels.data())) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
