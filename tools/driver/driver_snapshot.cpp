// The driver's snapshot: writes a frame as an 8-bit RGB PNG file, pixel for pixel.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"

using namespace runtime;

bool WriteSnapshotPng(const std::string& path, int32_t width, int32_t height,
                      const std::vector<uint32_t>& pixels, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    *error = "cannot write " + path;
    return false;
  }
  // libpng reports its own failures by jumping back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* in = pixels.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      row[x * 3] = static_cast<png_byte>(in[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(in[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(in[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(file) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}
