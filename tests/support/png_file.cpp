// Test support: PNG files through libpng, as 0xRRGGBB pictures.
#include "png_file.h"

#include <png.h>

#include <cstdio>

// Writes the rows top to bottom, splitting each word into R, G and B bytes; returns false when the
// file cannot be opened or libpng reports an error.
bool WritePng(const std::string& path, const PngPicture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so both structs are freed and the file closed
  // before false is returned.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // One buffer of 3 bytes a pixel is reused for every row.
  std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      // For example, 0x12A4FF gives the bytes 0x12, 0xA4 and 0xFF; the top byte of the word is
      // dropped.
      row[3 * x] = static_cast<uint8_t>(c >> 16);
      row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}

bool ReadPng(const std::string& path, PngPicture* picture) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  // These transforms have to be set before png_read_update_info, so that the channel count read
  // next already reflects them.
  png_set_strip_alpha(png);
  png_set_strip_16(png);
  png_set_palette_to_rgb(png);
  png_read_update_info(png, info);
  picture->width = static_cast<int>(png_get_image_width(png, info));
  picture->height = static_cast<int>(png_get_image_height(png, info));
  // A grey picture still has 1 channel here and is rejected, but width and height have already
  // been overwritten while pixels stay untouched.
  if (png_get_channels(png, info) != 3) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  // Each read row is packed back into 0xRRGGBB words, with red in bits 16 to 23.
  picture->pixels.assign(static_cast<size_t>(picture->width) * picture->height, 0);
  std::vector<uint8_t> row(static_cast<size_t>(picture->width) * 3);
  for (int y = 0; y < picture->height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < picture->width; ++x) {
      picture->pixels[static_cast<size_t>(y) * picture->width + x] =
          static_cast<uint32_t>(row[3 * x]) << 16 | static_cast<uint32_t>(row[3 * x + 1]) << 8 |
          row[3 * x + 2];
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return true;
}
