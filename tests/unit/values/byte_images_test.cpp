// HEX$ and OCT$ of every width, the MK/CV family on random bit patterns of every type, bit
// fields, and the MBF conversions: examples, the exponent edges, and round trips.
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "values/string_functions.h"
#include "values_fixture.h"

using namespace runtime;

namespace {

class ByteImages : public ValuesTest {
 protected:
  // The fixed seed makes the random patterns the same on every run.
  std::mt19937_64 random{20240917};
  static BasicString* Bytes(const std::string& bytes) {
    // The length is passed explicitly, so embedded NUL bytes are copied too.
    return NewStringCopy(bytes.data(), static_cast<int32_t>(bytes.size()), true);
  }
};

TEST_F(ByteImages, HexAndOctOfIntegers) {
  struct Case {
    int64_t value;
    int32_t width;  // hexadecimal digits of the type
    const char* hex;
    const char* oct;
  };
  // Negative values appear as two's complement at their width, so -1 gives FF at width 2.
  // Non-negative values lose leading zeros, so 255 at width 4 gives FF. A value that does not fit
  // its width moves to the width twice as large: -256 at width 2 prints four digits, FF00.
  const Case cases[] = {
      {-1, 2, "FF", "377"},
      {-1, 4, "FFFF", "177777"},
      {-1, 8, "FFFFFFFF", "37777777777"},
      {-1, 16, "FFFFFFFFFFFFFFFF", "1777777777777777777777"},
      {0, 4, "0", "0"},
      {255, 4, "FF", "377"},
      {8, 2, "8", "10"},
      {65535, 4, "FFFF", "177777"},  // an unsigned 16-bit value
      {-128, 2, "80", "200"},
      {-32768, 4, "8000", "100000"},
      {-4096, 4, "F000", "170000"},
      {-32769, 8, "FFFF7FFF", "37777677777"},
      {INT64_MIN, 16, "8000000000000000", "1000000000000000000000"},
      {INT64_MAX, 16, "7FFFFFFFFFFFFFFF", "777777777777777777777"},
      // A value wider than its stated width keeps its sign by widening.
      {-256, 2, "FF00", "177400"},
      {-0x10000, 4, "FFFF0000", "37777600000"},
      {-0x100000000LL, 8, "FFFFFFFF00000000", "1777777777740000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Text(HexFunction(c.value, c.width)), c.hex);
    // OCT$ receives the width in bits: four bits per hexadecimal digit.
    EXPECT_EQ(Text(OctFunction(c.value, c.width * 4)), c.oct);
  }
  EXPECT_EQ(PendingError(), 0u);
}

TEST_F(ByteImages, HexAndOctOfFloatingValues) {
  struct Case {
    long double value;
    const char* hex;
    const char* oct;
    uint32_t error;
  };
  // Values are rounded to even first: 2.5 gives 2 and 3.5 gives 4. A negative value that fits in
  // 32 bits gets 8 digits, while -3e9 needs 16. 2^63 and beyond, -2^63, infinity and NaN give an
  // empty string and kOverflow.
  const Case cases[] = {
      {2.5L, "2", "2", 0},
      {3.5L, "4", "4", 0},
      {-1.0L, "FFFFFFFF", "37777777777", 0},
      {-3e9L, "FFFFFFFF4D2FA200", "1777777777751513721000", 0},
      {0x1p63L - 1024, "7FFFFFFFFFFFFC00", "777777777777777776000", 0},
      {0x1p63L, "", "", kOverflow},
      {-0x1p63L, "", "", kOverflow},
      {std::numeric_limits<long double>::infinity(), "", "", kOverflow},
      {std::numeric_limits<long double>::quiet_NaN(), "", "", kOverflow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<double>(c.value));
    ClearError();
    EXPECT_EQ(Text(HexFloatFunction(c.value)), c.hex);
    EXPECT_EQ(PendingError(), c.error);
    ClearError();
    EXPECT_EQ(Text(OctFloatFunction(c.value)), c.oct);
    EXPECT_EQ(PendingError(), c.error);
  }
}

TEST_F(ByteImages, ImagesAreLittleEndianAndShortStringsAreError5) {
  // Images are little-endian. -2 as a 16-bit value is FFFE, stored low byte first. 1.0f is the
  // pattern 3F800000 with its bytes reversed.
  EXPECT_EQ(Text(MkiFunction(-2)), std::string("\xFE\xFF", 2));
  EXPECT_EQ(Text(MklFunction(0x01020304)), std::string("\x04\x03\x02\x01", 4));
  EXPECT_EQ(Text(MksFunction(1.0f)), std::string("\x00\x00\x80\x3F", 4));
  EXPECT_EQ(Text(MkByteFunction(-1)), "\xFF");
  EXPECT_EQ(MkExtendedFunction(1.0L)->length, 32);
  // A string longer than needed is read from its first bytes: 34 12 gives 0x1234.
  EXPECT_EQ(CviFunction(Bytes("\x34\x12xyz")), 0x1234) << "longer strings read their start";
  struct Short {
    const char* name;
    double (*read)(const BasicString*);
    int32_t need;
  };
  // Each reader needs a minimum length: 32 bytes for the extended image, and two bytes for 9 bits,
  // since 9 bits round up to two bytes. One byte short gives 0 and kIllegalFunctionCall, while the
  // exact length is accepted.
  const Short reads[] = {
      {"CV byte", [](const BasicString* s) { return (double)CvByteFunction(s); }, 1},
      {"CVI", [](const BasicString* s) { return (double)CviFunction(s); }, 2},
      {"CVL", [](const BasicString* s) { return (double)CvlFunction(s); }, 4},
      {"CV 64", [](const BasicString* s) { return (double)Cv64Function(s); }, 8},
      {"CVS", [](const BasicString* s) { return (double)CvsFunction(s); }, 4},
      {"CVD", [](const BasicString* s) { return CvdFunction(s); }, 8},
      {"CV extended", [](const BasicString* s) { return (double)CvExtendedFunction(s); }, 32},
      {"CV 9 bits", [](const BasicString* s) { return (double)CvBitsFunction(s, 9); }, 2},
      {"CVSMBF", [](const BasicString* s) { return (double)CvsmbfFunction(s); }, 4},
      {"CVDMBF", [](const BasicString* s) { return CvdmbfFunction(s); }, 8},
  };
  for (const Short& r : reads) {
    SCOPED_TRACE(r.name);
    ClearError();
    EXPECT_EQ(r.read(Bytes(std::string(static_cast<size_t>(r.need - 1), '\x11'))), 0.0);
    EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
    ClearError();
    r.read(Bytes(std::string(static_cast<size_t>(r.need), '\x40')));
    EXPECT_EQ(PendingError(), 0u);
  }
}

// CV of MK gives back every bit pattern, not-a-number patterns included.
TEST_F(ByteImages, CvOfMkGivesBackEveryPattern) {
  // Each iteration releases its temporary strings back to this mark, so 200000 rounds do not pile
  // up strings.
  const uint32_t mark = TemporaryMark();
  for (int i = 0; i < 200000; ++i) {
    const uint64_t bits = random();
    const uint32_t low = static_cast<uint32_t>(bits);
    ASSERT_EQ(CvByteFunction(MkByteFunction(static_cast<int8_t>(bits))), static_cast<int8_t>(bits));
    ASSERT_EQ(CviFunction(MkiFunction(static_cast<int16_t>(bits))), static_cast<int16_t>(bits));
    ASSERT_EQ(CvlFunction(MklFunction(static_cast<int32_t>(bits))), static_cast<int32_t>(bits));
    ASSERT_EQ(Cv64Function(Mk64Function(static_cast<int64_t>(bits))), static_cast<int64_t>(bits));
    // The floating results are compared as bit patterns, because a NaN never compares equal to
    // itself.
    ASSERT_EQ(std::bit_cast<uint32_t>(CvsFunction(MksFunction(std::bit_cast<float>(low)))), low);
    ASSERT_EQ(std::bit_cast<uint64_t>(CvdFunction(MkdFunction(std::bit_cast<double>(bits)))), bits);
    // NaN and infinity exponents often, so that their patterns are well covered.
    const uint32_t forced = (i % 4 == 0) ? (low | 0x7F800000u) : low;
    ASSERT_EQ(std::bit_cast<uint32_t>(CvsFunction(MksFunction(std::bit_cast<float>(forced)))),
              forced);
    CleanupTemporaries(mark);
  }
  // Extended: every pattern the x87 keeps as it is (the integer bit set, or a zero or
  // denormal exponent with it clear), NaNs included.
  for (int i = 0; i < 200000; ++i) {
    uint8_t pattern[10];
    uint64_t mantissa = random();
    auto exponent = static_cast<uint16_t>(random());
    if (i % 4 == 0) exponent |= 0x7FFF;
    if ((exponent & 0x7FFF) != 0) mantissa |= uint64_t{1} << 63;
    // The 80-bit value is built as an 8-byte mantissa followed by 2 bytes of sign and exponent. A
    // nonzero exponent gets its integer bit forced on, while a zero exponent keeps the random one.
    std::memcpy(pattern, &mantissa, 8);
    std::memcpy(pattern + 8, &exponent, 2);
    long double v = 0;
    std::memcpy(&v, pattern, 10);
    BasicString* image = MkExtendedFunction(v);
    ASSERT_EQ(image->length, 32);
    // Only the first 10 of the 32 bytes carry the value, and the rest must be zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(image->text) + 10, 22), std::string(22, '\0'));
    const long double back = CvExtendedFunction(image);
    // Only 10 bytes are compared, since any bytes of a long double beyond the value are not part
    // of the pattern.
    ASSERT_EQ(std::memcmp(&back, pattern, 10), 0) << i;
    CleanupTemporaries(mark);
  }
  EXPECT_EQ(PendingError(), 0u);
}

TEST_F(ByteImages, BitFields) {
  // The field is the low 9 bits, stored little-endian: 0x1FF becomes FF 01. With 4 bits, only the
  // low nibble D of 0xABCD remains.
  EXPECT_EQ(Text(MkBitsFunction(0x1FF, 9)), std::string("\xFF\x01", 2));
  EXPECT_EQ(Text(MkBitsFunction(0xABCD, 4)), "\x0D");
  // The signed read copies bit 8 into every higher bit, so FF 01 gives -1, while the unsigned read
  // gives 511. Bits of FE above the field are ignored: bit 8 is 0, so the result is 255.
  EXPECT_EQ(CvBitsFunction(Bytes(std::string("\xFF\x01", 2)), 9), -1);
  EXPECT_EQ(CvUnsignedBitsFunction(Bytes(std::string("\xFF\x01", 2)), 9), 511u);
  EXPECT_EQ(CvBitsFunction(Bytes(std::string("\xFF\xFE", 2)), 9), 255);
  EXPECT_EQ(PendingError(), 0u);
  // Widths outside 1..64 give an empty string or 0, together with kIllegalFunctionCall.
  for (int32_t bad : {0, 65, -1}) {
    ClearError();
    EXPECT_EQ(MkBitsFunction(1, bad)->length, 0);
    EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
    ClearError();
    EXPECT_EQ(CvBitsFunction(Bytes("12345678"), bad), 0);
    EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
  }
  ClearError();
  const uint32_t mark = TemporaryMark();
  for (int i = 0; i < 100000; ++i) {
    const int32_t bits = 1 + i % 64;
    const uint64_t v = random();
    // The 64-bit width gets its own mask, because shifting a 64-bit value by 64 is undefined in
    // C++.
    const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    BasicString* image = MkBitsFunction(v, bits);
    ASSERT_EQ(image->length, (bits + 7) / 8);
    ASSERT_EQ(CvUnsignedBitsFunction(image, bits), v & mask);
    // When the top bit of the field is set, the signed read fills every bit above the field with
    // ones. Otherwise it returns the field unchanged.
    const bool negative = ((v >> (bits - 1)) & 1) != 0;
    ASSERT_EQ(static_cast<uint64_t>(CvBitsFunction(image, bits)),
              negative ? (v | ~mask) : (v & mask));
    CleanupTemporaries(mark);
  }
}

std::string Mbf(float v) {
  uint8_t out[4];
  // The helper returns the four raw bytes, or "error" when SingleToMbf refuses the value.
  if (!SingleToMbf(v, out)) return "error";
  return std::string(reinterpret_cast<char*>(out), 4);
}

TEST_F(ByteImages, SingleMbfExamplesAndEdges) {
  // The exponent byte comes last and equals the IEEE exponent plus 2: 1.0 has 127 and gives 0x81,
  // 0.5 gives 0x80, and 10 = 1.25 x 2^3 gives 0x84. The sign is the top bit of the third byte, and
  // the 0.25 fraction of 10 is the 0x20 there.
  EXPECT_EQ(Mbf(1.0f), std::string("\x00\x00\x00\x81", 4));
  EXPECT_EQ(Mbf(-1.0f), std::string("\x00\x00\x80\x81", 4));
  EXPECT_EQ(Mbf(0.5f), std::string("\x00\x00\x00\x80", 4));
  EXPECT_EQ(Mbf(10.0f), std::string("\x00\x00\x20\x84", 4));
  EXPECT_EQ(Mbf(0.0f), std::string("\x00\x00\x00\x02", 4)) << "zero gives exponent byte 2";
  // IEEE exponent 254 would need MBF exponent 256, which does not fit a byte. The largest accepted
  // value, exponent 253, gives FF and its full mantissa.
  EXPECT_EQ(Mbf(std::bit_cast<float>(0x7F000000u)), "error") << "IEEE exponent 254";
  EXPECT_EQ(Mbf(std::numeric_limits<float>::infinity()), "error");
  EXPECT_EQ(Mbf(-std::numeric_limits<float>::infinity()), "error");
  EXPECT_EQ(Mbf(std::numeric_limits<float>::quiet_NaN()), "error");
  EXPECT_EQ(Mbf(std::bit_cast<float>(0x7EFFFFFFu)), std::string("\xFF\xFF\x7F\xFF", 4));

  struct Read {
    const char* bytes;
    uint32_t expected;  // SINGLE pattern
  };
  const Read reads[] = {
      {"\x00\x00\x00\x81", 0x3F800000u},
      {"\x12\x34\x56\x00", 0x00000000u},  // exponent 0: zero whatever the rest
      {"\x00\x00\x00\x02", 0x00000000u},  // exponent 2 mirrors MKSMBF$: zero ...
      {"\x00\x00\x80\x02", 0x80000000u},  // ... negative zero ...
      {"\x01\x00\x00\x02", 0x00000001u},  // ... and subnormals
      {"\x00\x00\x00\x01", 0x00200000u},  // exponent 1: 2^-128, the nearest subnormal
      {"\xFF\xFF\x7F\x01", 0x00400000u},  // (2^24 - 1) x 2^-151 rounds up to 2^-127
      {"\x02\x00\x00\x01", 0x00200000u},  // 2^-128 + 2^-150: a tie, to even
      {"\x06\x00\x80\x01", 0x80200002u},  // + 6 x 2^-151 rounds up, negative
      {"\xFF\xFF\xFF\xFF", 0xFEFFFFFFu},
  };
  for (const Read& r : reads) {
    uint8_t in[4];
    std::memcpy(in, r.bytes, 4);
    EXPECT_EQ(std::bit_cast<uint32_t>(MbfToSingle(in)), r.expected) << r.expected;
  }
  // Through the string functions.
  EXPECT_EQ(CvsmbfFunction(MksmbfFunction(-2.75f)), -2.75f);
  // A value MBF cannot hold gives an empty string and kIllegalFunctionCall.
  EXPECT_EQ(MksmbfFunction(std::numeric_limits<float>::infinity())->length, 0);
  EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
}

TEST_F(ByteImages, SingleMbfRoundTrips) {
  for (int i = 0; i < 2000000; ++i) {
    const auto bits = static_cast<uint32_t>(random());
    const float v = std::bit_cast<float>(bits);
    uint8_t image[4];
    const uint32_t exponent = (bits >> 23) & 0xFF;
    // Conversion succeeds exactly when the IEEE exponent is below 254. Then the bits come back
    // unchanged, zeros of both signs and subnormals included.
    ASSERT_EQ(SingleToMbf(v, image), exponent < 254) << bits;
    if (exponent < 254) {
      ASSERT_EQ(std::bit_cast<uint32_t>(MbfToSingle(image)), bits);
    }
    // Every MBF value with exponent 3 and up is a normal SINGLE and comes back unchanged.
    uint8_t mbf[4];
    // The same random bits are read again as an MBF image, whose last byte is the exponent.
    std::memcpy(mbf, &bits, 4);
    if (mbf[3] >= 3) {
      uint8_t again[4];
      ASSERT_TRUE(SingleToMbf(MbfToSingle(mbf), again));
      ASSERT_EQ(std::memcmp(again, mbf, 4), 0) << bits;
    }
  }
}

TEST_F(ByteImages, DoubleMbf) {
  uint8_t image[8];
  ASSERT_TRUE(DoubleToMbf(1.0, image));
  // 1.0 gets exponent byte 0x81 here too. Negative zero becomes eight zero bytes, so its sign is
  // not kept.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 8), std::string("\0\0\0\0\0\0\0\x81", 8));
  ASSERT_TRUE(DoubleToMbf(-0.0, image));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 8), std::string(8, '\0'));
  // The MBF exponent is the IEEE exponent minus 894. So 895 (2^-128) gives 1, 1149 gives 255, and
  // 894, 1150 (2^127), subnormals, infinity and NaN are refused.
  EXPECT_FALSE(DoubleToMbf(0x1.fffffffffffffp-129, image)) << "IEEE exponent 894";
  EXPECT_TRUE(DoubleToMbf(0x1p-128, image));
  EXPECT_EQ(image[7], 1);
  EXPECT_TRUE(DoubleToMbf(0x1.fffffffffffffp126, image));
  EXPECT_FALSE(DoubleToMbf(0x1p127, image));
  EXPECT_FALSE(DoubleToMbf(std::numeric_limits<double>::infinity(), image));
  EXPECT_FALSE(DoubleToMbf(std::numeric_limits<double>::quiet_NaN(), image));
  EXPECT_FALSE(DoubleToMbf(std::numeric_limits<double>::denorm_min(), image));

  EXPECT_EQ(CvdmbfFunction(MkdmbfFunction(-1234.5678)), -1234.5678);
  EXPECT_EQ(PendingError(), 0u);
  // 1e300 lies far above 2^127, so it gives an empty string and kIllegalFunctionCall.
  EXPECT_EQ(MkdmbfFunction(1e300)->length, 0);
  EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
  ClearError();
  // A mantissa the DOUBLE cannot hold exactly.
  EXPECT_EQ(CvdmbfFunction(Bytes(std::string("\x01\0\0\0\0\0\0\x81", 8))), 0.0);
  EXPECT_EQ(PendingError(), uint32_t{kIllegalFunctionCall});
  ClearError();
  // With exponent byte 0 the value is zero whatever its mantissa, so no error is raised.
  EXPECT_EQ(CvdmbfFunction(Bytes(std::string("\x01\0\0\0\0\0\0\x00", 8))), 0.0);
  EXPECT_EQ(PendingError(), 0u);

  for (int i = 0; i < 2000000; ++i) {
    const uint64_t bits = random();
    const double v = std::bit_cast<double>(bits);
    const int32_t exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
    // Only IEEE exponents 895..1149 fit, and within that range the value must come back bit for
    // bit.
    const bool fits = exponent >= 895 && exponent <= 1149;
    ASSERT_EQ(DoubleToMbf(v, image), fits) << bits;
    if (fits) {
      double back = 0;
      ASSERT_TRUE(MbfToDouble(image, &back));
      ASSERT_EQ(std::bit_cast<uint64_t>(back), bits);
    }
    // Random MBF images: exact exactly when the three lowest mantissa bits are clear.
    uint8_t mbf[8];
    std::memcpy(mbf, &bits, 8);
    double value = 0;
    // mbf[7] is the exponent byte. Zero is exact whatever its mantissa, and any other exponent is
    // exact only when the low three mantissa bits are clear.
    const bool exact = mbf[7] == 0 || (bits & 7) == 0;
    ASSERT_EQ(MbfToDouble(mbf, &value), exact);
    if (exact && mbf[7] != 0) {
      uint8_t again[8];
      ASSERT_TRUE(DoubleToMbf(value, again));
      ASSERT_EQ(std::memcmp(again, mbf, 8), 0);
    }
  }
}

}  // namespace
