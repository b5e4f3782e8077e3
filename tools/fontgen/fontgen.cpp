// Build-time generator: extracts the standard 8x8 and 8x16 code page 437 glyph sets from an
// installed VGA BIOS image and writes them as C++ tables (one labelled glyph a line).
//
// usage: fontgen OUTPUT ROM [ROM...]
// The ROM images are tried in order; the first one whose fonts pass every check is used.
// No font data lives in this source: it comes from the seabios package at build time.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Known shapes used both to locate the tables and to check what was found.
const uint8_t kLetterA16[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
const uint8_t kLetterA8[8] = {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};

bool ReadFile(const char* path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

bool AllBytes(const uint8_t* p, int count, uint8_t value) {
  for (int i = 0; i < count; ++i)
    if (p[i] != value) return false;
  return true;
}

// Checks a candidate table of 256 glyphs, `rows` bytes each; on failure says why.
bool CheckTable(const uint8_t* table, int rows, const uint8_t* letterA, std::string& why) {
  if (!AllBytes(table + 0 * rows, rows, 0x00)) {
    why = "glyph 0 is not blank";
    return false;
  }
  if (!AllBytes(table + 32 * rows, rows, 0x00)) {
    why = "glyph 32 (space) is not blank";
    return false;
  }
  if (!AllBytes(table + 219 * rows, rows, 0xFF)) {
    why = "glyph 219 is not a full block";
    return false;
  }
  if (std::memcmp(table + 65 * rows, letterA, rows) != 0) {
    why = "glyph 65 is not the letter A";
    return false;
  }
  // A face (1) and an inverse face (2) must differ from blank and from each other.
  if (AllBytes(table + 1 * rows, rows, 0) ||
      std::memcmp(table + rows, table + 2 * rows, rows) == 0) {
    why = "glyphs 1 and 2 are not the two faces";
    return false;
  }
  return true;
}

// Finds a table whose glyph 65 equals letterA and that passes every check; -1 when none.
long FindTable(const std::vector<uint8_t>& rom, int rows, const uint8_t* letterA,
               std::string& why) {
  const long tableSize = 256L * rows;
  why = "no glyph with the shape of the letter A";
  for (long at = 0; at + rows <= static_cast<long>(rom.size()); ++at) {
    if (std::memcmp(rom.data() + at, letterA, rows) != 0) continue;
    const long base = at - 65L * rows;
    if (base < 0 || base + tableSize > static_cast<long>(rom.size())) {
      why = "the letter A lies too close to the end of the image for a whole table";
      continue;
    }
    if (CheckTable(rom.data() + base, rows, letterA, why)) return base;
  }
  return -1;
}

void WriteTable(FILE* out, const char* name, const uint8_t* table, int rows) {
  std::fprintf(out, "constexpr uint8_t %s[256 * %d] = {\n", name, rows);
  for (int code = 0; code < 256; ++code) {
    std::fprintf(out, "    /* %3d */", code);
    for (int r = 0; r < rows; ++r) std::fprintf(out, " 0x%02X,", table[code * rows + r]);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fontgen OUTPUT ROM [ROM...]\n");
    return 2;
  }
  std::string report;
  for (int i = 2; i < argc; ++i) {
    std::vector<uint8_t> rom;
    if (!ReadFile(argv[i], rom)) {
      report += std::string("  ") + argv[i] + ": cannot be read\n";
      continue;
    }
    std::string why16, why8;
    const long at16 = FindTable(rom, 16, kLetterA16, why16);
    const long at8 = FindTable(rom, 8, kLetterA8, why8);
    if (at16 < 0 || at8 < 0) {
      report += std::string("  ") + argv[i] + ": " +
                (at16 < 0 ? "8x16 set: " + why16 : "8x8 set: " + why8) + "\n";
      continue;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
      std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
      return 1;
    }
    std::fprintf(
        out,
        "// Generated at build time by tools/fontgen from %s (package seabios); do not edit.\n",
        argv[i]);
    std::fprintf(out,
                 "// Packed VGA glyph rows: one byte per glyph row, bit 7 the leftmost pixel.\n");
    std::fprintf(out, "#pragma once\n#include <cstdint>\n\n");
    WriteTable(out, "romGlyphRows8x8", rom.data() + at8, 8);
    std::fprintf(out, "\n");
    WriteTable(out, "romGlyphRows8x16", rom.data() + at16, 16);
    const bool ok = std::fclose(out) == 0;
    if (!ok) {
      std::fprintf(stderr, "fontgen: error writing %s\n", argv[1]);
      std::remove(argv[1]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr,
               "fontgen: no usable VGA font found. The built-in 8x8 and 8x16 code page 437 glyphs "
               "are taken\n"
               "from the VGA BIOS image of the Debian package 'seabios' (install it: "
               "tools/install_deps.sh).\n"
               "Images tried:\n%s",
               report.c_str());
  return 1;
}
