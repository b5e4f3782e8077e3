// Serial device names: "COMn:baud,parity,data,stop,words..." read into SerialSettings.
#include <cstdint>
#include <string_view>

#include "host/file_layer.h"

namespace runtime {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
char UpperOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Decimal digits to a value, false when not all digits or above limit.
bool DigitsValue(std::string_view text, int64_t limit, int64_t* value) {
  if (text.empty()) return false;
  int64_t v = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > limit) return false;
  }
  *value = v;
  return true;
}

// A time-out word: its letters then an optional number of at most 65,535 ms.
bool TimeOutWord(std::string_view field, std::string_view word, int32_t bare, int32_t* ms) {
  if (field.substr(0, 2) != word) return false;
  const std::string_view digits = field.substr(2);
  if (digits.empty()) {
    *ms = bare;
    return true;
  }
  int64_t v = 0;
  if (!DigitsValue(digits, 65535, &v)) return false;
  *ms = static_cast<int32_t>(v);
  return true;
}

// The option words after the four positional fields, each allowed once.
enum WordBit : uint32_t {
  kWordRs = 1,
  kWordBin = 2,
  kWordAsc = 4,
  kWordTb = 8,
  kWordRb = 16,
  kWordLf = 32,
  kWordCd = 64,
  kWordCs = 128,
  kWordDs = 256,
  kWordOp = 512,
};

// Reads one word into s; the bit it used, or 0 when the word is not one of them.
uint32_t ReadWord(std::string_view field, SerialSettings* s) {
  if (field == "RS") return s->rtsOff = 1, kWordRs;
  if (field == "BIN") return s->binary = 1, kWordBin;
  if (field == "ASC") return s->binary = 0, kWordAsc;
  if (field == "TB") return kWordTb;
  if (field == "RB") return kWordRb;
  if (field == "LF") return s->lineFeed = 1, kWordLf;
  if (TimeOutWord(field, "CD", 0, &s->cdMs)) return kWordCd;
  if (TimeOutWord(field, "CS", 1000, &s->csMs)) return kWordCs;
  if (TimeOutWord(field, "DS", 1000, &s->dsMs)) return kWordDs;
  if (TimeOutWord(field, "OP", 10000, &s->opMs)) return kWordOp;
  return 0;
}

// Characters of one field: digits, upper-case letters and (stop bits only) '.'; no letter
// after a digit.
bool FieldCharactersValid(std::string_view field, bool allowDot) {
  bool digitSeen = false;
  for (char c : field) {
    if (IsDigit(c)) {
      digitSeen = true;
    } else if (IsUpper(c)) {
      if (digitSeen) return false;
    } else if (!(allowDot && c == '.')) {
      return false;
    }
  }
  return true;
}

bool ReadOptions(std::string_view options, SerialSettings* s) {
  uint32_t wordsSeen = 0;
  bool stopGiven = false;
  int32_t index = 0;
  size_t start = 0;
  for (;;) {
    const size_t comma = options.find(',', start);
    const std::string_view field = options.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (!FieldCharactersValid(field, index == 3)) return false;
    int64_t v = 0;
    switch (index) {
      case 0:  // baud rate
        if (!field.empty()) {
          if (!DigitsValue(field, INT32_MAX, &v) || v == 0) return false;
          s->baud = static_cast<int32_t>(v);
        }
        break;
      case 1:  // parity
        if (field.empty()) break;
        if (field == "N")
          s->parity = 0;
        else if (field == "E")
          s->parity = 1;
        else if (field == "O")
          s->parity = 2;
        else if (field == "S")
          s->parity = 3;
        else if (field == "M")
          s->parity = 4;
        else if (field == "PE")
          s->parity = 5;
        else
          return false;
        break;
      case 2:  // data bits
        if (field.empty()) break;
        if (field.size() != 1 || field[0] < '5' || field[0] > '8') return false;
        s->dataBits = field[0] - '0';
        break;
      case 3:  // stop bits
        if (field.empty()) break;
        if (field == "1")
          s->stopHalves = 2;
        else if (field == "1.5")
          s->stopHalves = 3;
        else if (field == "2")
          s->stopHalves = 4;
        else
          return false;
        stopGiven = true;
        break;
      default: {
        const uint32_t bit = ReadWord(field, s);
        if (bit == 0 || (wordsSeen & bit) != 0) return false;
        wordsSeen |= bit;
      }
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
    ++index;
  }
  // BIN and ASC together contradict each other.
  if ((wordsSeen & kWordBin) != 0 && (wordsSeen & kWordAsc) != 0) return false;
  if (!stopGiven) {
    s->stopHalves = s->baud <= 110 ? (s->dataBits == 5 ? 3 : 4) : 2;
  }
  if ((wordsSeen & kWordOp) == 0) {
    const int32_t longer = s->cdMs > s->dsMs ? s->cdMs : s->dsMs;
    s->opMs = longer * 10 > 65535 ? 65535 : longer * 10;
  }
  if (s->binary) s->lineFeed = 0;  // a line feed after CR is a text-mode option
  return true;
}

}  // namespace

SerialNameKind ParseSerialName(std::string_view name, SerialSettings* s) {
  if (name.size() < 3 || UpperOf(name[0]) != 'C' || UpperOf(name[1]) != 'O' ||
      UpperOf(name[2]) != 'M') {
    return kNotSerialDevice;
  }
  const size_t colon = name.find(':', 3);
  if (colon == std::string_view::npos || colon + 1 >= name.size()) return kNotSerialDevice;
  const std::string_view port = name.substr(3, colon - 3);
  if (port.empty() || port[0] == '0') return kNotSerialDevice;
  for (char c : port) {
    if (!IsDigit(c)) return kNotSerialDevice;
  }
  int64_t number = 0;
  if (!DigitsValue(port, 255, &number)) return kSerialMalformed;
  *s = SerialSettings{};
  s->port = static_cast<int32_t>(number);
  if (!ReadOptions(name.substr(colon + 1), s)) return kSerialMalformed;
  return kSerialDevice;
}

}  // namespace runtime
