// String functions and statements: substrings, trimming, case, character codes, searching,
// filling, DATE$ and TIME$, MID$ assignment, LSET and RSET, HEX$ and OCT$, and the byte images
// of numbers (the MKI$/CVI family and the MBF conversions).
//
// Ownership (the string store's rules): a function that builds its result from a string
// argument releases that argument when it is a temporary and is not the result; it changes a
// temporary heap string (temporary set; fixedLength, readOnly and inConventional clear) in
// place and returns it; it returns its argument itself when the result equals it. Every other
// string result is a new temporary. Functions that only read a string (LEN, ASC, INSTR, the CV
// family) and the statements (MID$, LSET, RSET) leave their arguments to the statement's
// cleanup.
//
// Errors go through RaiseError; the function then returns its neutral result (0, or a new empty
// temporary). While an error is pending every operation returns its neutral result at once.
// Program thread only (the string store has no lock).
#pragma once

#include <cstdint>
#include <ctime>

namespace runtime {

struct BasicString;

// ---- Substrings, trimming, case --------------------------------------------------------------

BasicString* LeftFunction(BasicString* s, int32_t n);
BasicString* RightFunction(BasicString* s, int32_t n);
// MID$(s, p[, n]): lengthPassed 0 takes everything from p to the end.
BasicString* MidFunction(BasicString* s, int32_t p, int32_t n, int32_t lengthPassed);
BasicString* LtrimFunction(BasicString* s);  // leading bytes 32 only
BasicString* RtrimFunction(BasicString* s);  // trailing bytes 32 only
BasicString* UcaseFunction(BasicString* s);  // a..z only
BasicString* LcaseFunction(BasicString* s);  // A..Z only

// ---- Strings made from numbers (always a new temporary) --------------------------------------

BasicString* ChrFunction(int32_t code);                     // error 5 outside 0..255
BasicString* SpaceFunction(int32_t n);                      // n below 0 counts as 0
BasicString* StringFunction(int32_t n, int32_t code);       // n bytes of (code AND 255)
BasicString* VarptrFunction(int32_t type, int32_t offset);  // type byte, offset little-endian

// ---- Calendar clock (local time) -------------------------------------------------------------

BasicString* DateFunction();  // "MM-DD-YYYY"; error 5 when the clock cannot be read
BasicString* TimeFunction();  // "HH:MM:SS"; the same
// The texts for a broken-down local time; null gives error 5 and an empty temporary.
BasicString* DateText(const std::tm* local);
BasicString* TimeText(const std::tm* local);

// ---- Reading strings (arguments are never released) ------------------------------------------

int32_t LenFunction(const BasicString* s);
// ASC(s[, p]): the byte at p (1 when not passed); error 5 and 0 when there is none.
int32_t AscFunction(const BasicString* s, int32_t p, int32_t positionPassed);
// INSTR([p,] s, f): 1-based position of f in s at or after p (1 when not passed), or 0.
int32_t InstrFunction(int32_t p, const BasicString* s, const BasicString* f, int32_t startPassed);

// ---- Statements that change a string in place (its length never changes) ---------------------

// MID$(d, p[, n]) = r. Overlap-safe when d and r share text. Nothing happens for EmptyString,
// for a read-only d or while an error is pending.
void MidStatement(BasicString* d, int32_t p, int32_t n, int32_t lengthPassed, BasicString* r);
// LSET d = r / RSET d = r: r at the start (end) of d, the rest filled with spaces.
void LsetStatement(BasicString* d, BasicString* r);
void RsetStatement(BasicString* d, BasicString* r);
// The file layer's hook: called after LSET or RSET changed a string that has a FIELD binding
// (null while no file layer listens). Program thread.
extern void (*fieldChangedHook)(BasicString* d);

// ---- HEX$ and OCT$ ---------------------------------------------------------------------------

// HEX$ of an integer: value as 64 bits, digits = the type's width (2, 4, 8 or 16).
BasicString* HexFunction(int64_t value, int32_t digits);
// OCT$ of an integer: bits = the type's width (8, 16, 32 or 64).
BasicString* OctFunction(int64_t value, int32_t bits);
// Of a floating-point value: error 6 (empty string) at 2^63 in magnitude or not a number;
// else rounded to a 64-bit integer and written with a LONG's width.
BasicString* HexFloatFunction(long double value);
BasicString* OctFloatFunction(long double value);
// Pure: the digits into out (at least 23 bytes), their count returned.
int32_t FormatHex(int64_t value, int32_t digits, char* out);
int32_t FormatOct(int64_t value, int32_t bits, char* out);

// ---- Byte images of numbers ------------------------------------------------------------------

// MK forms: a new temporary with the value's little-endian bytes.
BasicString* MkByteFunction(int8_t v);           // 1 byte (signed and unsigned 8-bit)
BasicString* MkiFunction(int16_t v);             // 2 bytes (INTEGER and unsigned 16-bit)
BasicString* MklFunction(int32_t v);             // 4 bytes (LONG and unsigned 32-bit)
BasicString* Mk64Function(int64_t v);            // 8 bytes (both 64-bit integers)
BasicString* MksFunction(float v);               // 4 bytes: the SINGLE pattern
BasicString* MkdFunction(double v);              // 8 bytes: the DOUBLE pattern
BasicString* MkExtendedFunction(long double v);  // 32 bytes: 10 of the value, 22 zero
// A bit field of 1 to 64 bits: its low `bits` bits in (bits + 7) / 8 bytes. Error 5 for another
// width.
BasicString* MkBitsFunction(uint64_t v, int32_t bits);
inline constexpr int32_t extendedImageLength = 32;

// CV forms: read the first bytes of s; a string shorter than the image is error 5 and 0. The
// unsigned types read the same bytes and convert the result.
int8_t CvByteFunction(const BasicString* s);
int16_t CviFunction(const BasicString* s);
int32_t CvlFunction(const BasicString* s);
int64_t Cv64Function(const BasicString* s);
float CvsFunction(const BasicString* s);
double CvdFunction(const BasicString* s);
long double CvExtendedFunction(const BasicString* s);  // needs 32 bytes
// A bit field: the low `bits` bits; the signed form copies bit (bits - 1) into the higher ones.
int64_t CvBitsFunction(const BasicString* s, int32_t bits);
uint64_t CvUnsignedBitsFunction(const BasicString* s, int32_t bits);

// ---- MBF (the binary floating-point format of early PC BASICs) -------------------------------

BasicString* MksmbfFunction(float v);         // error 5: IEEE exponent 254, infinity, NaN
float CvsmbfFunction(const BasicString* s);   // needs 4 bytes
BasicString* MkdmbfFunction(double v);        // error 5 outside the MBF exponent range
double CvdmbfFunction(const BasicString* s);  // needs 8 bytes; error 5 when inexact
// Pure conversions: true on success, false where the functions above raise error 5.
bool SingleToMbf(float v, uint8_t out[4]);
float MbfToSingle(const uint8_t in[4]);
bool DoubleToMbf(double v, uint8_t out[8]);
bool MbfToDouble(const uint8_t in[8], double* v);

}  // namespace runtime
