// PNG files through libpng (see png_file.h).
#include "platform/png_file.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace runtime {

bool WritePngFile(const char* path, int32_t width, int32_t height, const uint32_t* pixels) {
  // Bad sizes or a null pixel array are refused before fopen, so no empty file is created.
  if (width <= 0 || height <= 0 || pixels == nullptr) return false;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    // A file already opened is removed so that no empty file remains when libpng cannot start.
    std::remove(path);
    return false;
  }
  // The row buffer lives outside the jump so that libpng's failure path cannot leak it.
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // libpng reports its own failures by jumping back here.
  if (setjmp(png_jmpbuf(png))) {
    // Reached when a libpng call fails mid-write: the structures are freed and the partial file is
    // deleted.
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(path);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* in = pixels + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      // Each word is split into its low three bytes and alpha is dropped: 0xFF336699 gives 0x33,
      // 0x66, 0x99.
      row[x * 3] = static_cast<png_byte>(in[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(in[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the stdio buffer; a failure there can leave the file short, so it is deleted.
  if (std::fclose(file) != 0) {
    std::remove(path);
    return false;
  }
  return true;
}

}  // namespace runtime
