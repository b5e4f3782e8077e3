// PNG files through libpng: the pictures the runtime and its tools write (snapshots, the
// transcript's diagrams).
#pragma once

#include <cstdint>

namespace runtime {

// Writes width x height pixels (0xAARRGGBB words, row after row; alpha ignored) as an 8-bit
// RGB PNG file; false when the file cannot be written (nothing usable is left behind then).
bool WritePngFile(const char* path, int32_t width, int32_t height, const uint32_t* pixels);

}  // namespace runtime
