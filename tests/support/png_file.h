// Test support: reading and writing 8-bit RGB PNG files, for the golden-image tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture as 0xRRGGBB words, row after row (the top byte of each word is 0).
struct PngPicture {
  int width = 0;                 // pixels a row
  int height = 0;                // rows
  std::vector<uint32_t> pixels;  // width x height words, 0xRRGGBB
};

// Writes the picture as an 8-bit RGB PNG; false if the file cannot be written.
bool WritePng(const std::string& path, const PngPicture& picture);

// Reads an 8-bit RGB PNG (16-bit samples are narrowed, alpha dropped, palettes expanded); false
// if the file is missing, damaged or not in colour.
bool ReadPng(const std::string& path, PngPicture* picture);
