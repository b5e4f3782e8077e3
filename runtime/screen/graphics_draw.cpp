// DRAW: moves, colour, scale, turn angle, PAINT, substrings and variables of the macro language.
#include <cmath>
#include <cstring>
#include <vector>

#include "ground/ground.h"
#include "ground/single_rounding.h"
#include "screen/screen_internal.h"
#include "values/values.h"

namespace runtime {

namespace {

// Checked against the frame count before each X push, the outer string included, so at most 8192
// substrings can be open at once.
constexpr int32_t kMaxNesting = 8192;  // X substrings deeper than this: runtime error 6
// Turns an angle in degrees into radians for the cos and sin in Relative.
constexpr double kDegrees = 3.141592653589793 / 180;

// One string being executed: the outer command string or an X substring.
struct DrawFrame {
  const uint8_t* text;
  int32_t length;
  int32_t at;
};

// State of one pass over the commands. A first pass only checks the commands (nothing is
// drawn and nothing is kept), so that a malformed string changes nothing.
struct DrawRun {
  ScreenImage* image;
  bool draw;        // second pass: draw and keep the state
  double x, y;      // current point, pixels relative to the view origin
  uint32_t colour;  // C
  double angle;     // TA / A, degrees
  double scale;     // S / 4
  double aspect;    // the mode's pixel aspect
  int32_t error;    // runtime error met, 0 when none
  // Stack of strings being read: back() is the innermost, and frames[0] is the outer command
  // string, which Peek never pops.
  std::vector<DrawFrame> frames;
};

// Spaces, tabs and semicolons separate commands and may also stand between a command letter, a
// sign and its number.
bool Blank(uint8_t c) {
  return c == ' ' || c == '\t' || c == ';';
}

// Next byte of the innermost string after blanks; 0 at the end (the end of a substring
// returns to the string that called it).
int32_t Peek(DrawRun& run) {
  // Pops each finished substring so reading resumes in the string that held the X reference. The
  // outer frame is kept even when exhausted so Execute can tell the real end.
  while (!run.frames.empty()) {
    DrawFrame& f = run.frames.back();
    while (f.at < f.length && Blank(f.text[f.at])) ++f.at;
    if (f.at < f.length) return f.text[f.at];
    if (run.frames.size() == 1) return 0;
    run.frames.pop_back();
  }
  return 0;
}

// Within one string only: numbers and references never span a substring's end.
int32_t PeekHere(DrawRun& run) {
  // Unlike Peek it never pops, and it gives -1 at the end rather than 0. So a command at the very
  // end of a substring takes no number from its caller, and a move there keeps its count of 1.
  DrawFrame& f = run.frames.back();
  while (f.at < f.length && Blank(f.text[f.at])) ++f.at;
  return f.at < f.length ? f.text[f.at] : -1;
}

// Keeps the first error met, so a later failure cannot replace it; always false, so callers can
// return it directly.
bool Fail(DrawRun& run, int32_t error = 5) {
  if (!run.error) run.error = error;
  return false;
}

// Reads the 16-bit offset of a variable reference; false when the bytes are missing.
bool ReadReference(DrawRun& run, uint8_t* type, uint16_t* offset) {
  // Takes a type byte and a little-endian 16-bit offset, e.g. bytes 3, 0x10, 0x02 give type 3 and
  // offset 0x0210.
  DrawFrame& f = run.frames.back();
  if (f.length - f.at < 3) return false;
  *type = f.text[f.at];
  *offset = static_cast<uint16_t>(f.text[f.at + 1] | (f.text[f.at + 2] << 8));
  f.at += 3;
  return true;
}

// Value of a numeric variable in the data block, by its VARPTR$ type byte.
bool ReadVariable(uint8_t type, uint16_t offset, double* value) {
  size_t size;
  switch (type) {
    case 1:
    case 129:
      size = 1;
      break;
    case 2:
    case 130:
      size = 2;
      break;
    case 20:
    case 148:
    case 4:
      size = 4;
      break;
    case 5:
    case 133:
    case 8:
      size = 8;
      break;
    case 6:
      size = 10;
      break;
    default:
      return false;
  }
  // offset is 16-bit and size at most 10, so the sum cannot wrap; the whole value must lie inside
  // the data block.
  if (offset + size > dataBlockSize) return false;
  const uint8_t* p = conventionalMemory + dataBlockAddress + offset;
  uint8_t b[10];
  std::memcpy(b, p, size);
  // Assembles the first n bytes as a little-endian unsigned value.
  auto u = [&](int n) {
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | b[i];
    return v;
  };
  switch (type) {
    case 1:
      *value = static_cast<int8_t>(b[0]);
      break;
    case 129:
      *value = b[0];
      break;
    case 2:
      *value = static_cast<int16_t>(u(2));
      break;
    case 130:
      *value = static_cast<double>(u(2));
      break;
    case 20:
      *value = static_cast<int32_t>(u(4));
      break;
    case 148:
      *value = static_cast<double>(u(4));
      break;
    case 5:
      *value = static_cast<double>(static_cast<int64_t>(u(8)));
      break;
    case 133:
      *value = static_cast<double>(u(8));
      break;
    case 4: {
      float f;
      std::memcpy(&f, b, 4);
      *value = f;
      break;
    }
    case 8: {
      double d;
      std::memcpy(&d, b, 8);
      *value = d;
      break;
    }
    default: {
      // x87 extended: 64-bit mantissa with explicit integer bit, 15-bit exponent, sign.
      const uint64_t mantissa = u(8);
      const int exponent = ((b[9] & 0x7F) << 8) | b[8];
      const bool negative = b[9] & 0x80;
      double v;
      if (exponent == 0x7FFF)
        v = (mantissa << 1) ? NAN : INFINITY;
      else
        v = std::ldexp(static_cast<double>(mantissa), (exponent ? exponent : 1) - 16383 - 63);
      *value = negative ? -v : v;
    }
  }
  return true;
}

// A number: optional sign, digits with an optional decimal point, or "=" and a variable reference.
bool ParseNumber(DrawRun& run, double* value) {
  // The sign may be followed by blanks, because PeekHere runs again. The digits themselves must be
  // contiguous. For example, "- 12.5" gives -12.5, while a lone "." or sign fails with error 5.
  int32_t c = PeekHere(run);
  // Taken after PeekHere, which only moves f.at and never resizes frames, so the reference stays
  // valid.
  DrawFrame& f = run.frames.back();
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++f.at;
    c = PeekHere(run);
  }
  if (c == '=') {
    ++f.at;
    uint8_t type;
    uint16_t offset;
    double v;
    if (!ReadReference(run, &type, &offset) || !ReadVariable(type, offset, &v)) return Fail(run);
    *value = negative ? -v : v;
    return true;
  }
  double v = 0;
  bool digits = false;
  while (f.at < f.length && f.text[f.at] >= '0' && f.text[f.at] <= '9') {
    v = v * 10 + (f.text[f.at++] - '0');
    digits = true;
  }
  if (f.at < f.length && f.text[f.at] == '.') {
    ++f.at;
    double place = 0.1;
    while (f.at < f.length && f.text[f.at] >= '0' && f.text[f.at] <= '9') {
      v += (f.text[f.at++] - '0') * place;
      place /= 10;
      digits = true;
    }
  }
  if (!digits) return Fail(run);
  *value = negative ? -v : v;
  return true;
}

// The characters ParseNumber can start with; a move letter followed by anything else gets the
// default count of 1.
bool StartsNumber(int32_t c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == '=';
}

// Rejects fractions, and the NaN or infinity a variable may hold, e.g. "A1.5" fails.
bool ParseWhole(DrawRun& run, double* value) {
  if (!ParseNumber(run, value)) return false;
  if (!std::isfinite(*value) || *value != std::trunc(*value)) return Fail(run);
  return true;
}

// Negative values wrap through int64 into uint32, e.g. -1 becomes 0xFFFFFFFF; anything outside
// -2^31..2^32-1 fails.
bool ParseColour(DrawRun& run, uint32_t* colour) {
  double v;
  if (!ParseWhole(run, &v)) return false;
  if (v < -2147483648.0 || v > 4294967295.0) return Fail(run);
  *colour = static_cast<uint32_t>(static_cast<int64_t>(v));
  return true;
}

bool ParseComma(DrawRun& run) {
  if (PeekHere(run) != ',') return Fail(run);
  ++run.frames.back().at;
  return true;
}

// Passes through a kNoPixel from NearestInt32, and also gives kNoPixel when adding the view origin
// overflows int32.
int32_t ToPixel(double relative, int32_t origin) {
  const int32_t p = NearestInt32(relative);
  if (p == kNoPixel) return kNoPixel;
  const int64_t sum = static_cast<int64_t>(p) + origin;
  return (sum < INT32_MIN || sum > INT32_MAX) ? kNoPixel : static_cast<int32_t>(sum);
}

// A move by (dx, dy) before rotation and scaling, or to an absolute point.
void Move(DrawRun& run, double nx, double ny, bool noDraw, bool returnAfter) {
  // Draws only on the second pass and not after B; after N the line is drawn but the current point
  // stays put.
  if (run.draw && !noDraw) {
    ScreenImage* image = run.image;
    PlainLineOn(image, ToPixel(run.x, image->viewOriginX), ToPixel(run.y, image->viewOriginY),
                ToPixel(nx, image->viewOriginX), ToPixel(ny, image->viewOriginY), run.colour);
  }
  if (!returnAfter) {
    run.x = nx;
    run.y = ny;
  }
}

// Scales first, then rotates with x stretched by the pixel aspect and unstretched afterwards, so a
// turn keeps its shape on non-square pixels. For example, at angle 90 with aspect 1, (1, 0)
// becomes (0, -1): R draws upwards.
void Relative(DrawRun& run, double vx, double vy, double* outX, double* outY) {
  vx *= run.scale;
  vy *= run.scale;
  if (run.angle != 0) {
    const double a = run.angle * kDegrees, c = std::cos(a), s = std::sin(a);
    const double ax = vx * run.aspect;
    const double rx = ax * c + vy * s;
    vy = -ax * s + vy * c;
    vx = rx / run.aspect;
  }
  *outX = run.x + vx;
  *outY = run.y + vy;
}

// The B and N prefixes stay pending across C, S, TA, A, P and X until the next move uses them.
bool Execute(DrawRun& run) {
  bool noDraw = false, returnAfter = false;
  for (;;) {
    const int32_t raw = Peek(run);
    // Peek also returns 0 for a literal zero byte; only an exhausted outer frame ends the run, and
    // that byte falls to the default error instead.
    if (raw == 0 && run.frames.size() == 1 && run.frames[0].at >= run.frames[0].length)
      return (noDraw || returnAfter) ? Fail(run) : true;  // a B or N prefix needs a move
    DrawFrame& f = run.frames.back();
    ++f.at;
    // Lower-case letters are folded to upper case.
    const int32_t c = (raw >= 'a' && raw <= 'z') ? raw - 32 : raw;
    double ux = 0, uy = 0;
    switch (c) {
      case 'B':
        noDraw = true;
        continue;
      case 'N':
        returnAfter = true;
        continue;
      case 'U':
        uy = -1;
        break;
      case 'D':
        uy = 1;
        break;
      case 'L':
        ux = -1;
        break;
      case 'R':
        ux = 1;
        break;
      case 'E':
        ux = 1;
        uy = -1;
        break;
      case 'F':
        ux = 1;
        uy = 1;
        break;
      case 'G':
        ux = -1;
        uy = 1;
        break;
      case 'H':
        ux = -1;
        uy = -1;
        break;
      case 'M': {
        const int32_t first = PeekHere(run);
        // Only the sign of the first number decides: "M+10,-5" is relative, "M10,-5" is absolute
        // with y = -5.
        const bool relative = first == '+' || first == '-';
        double x, y;
        if (!ParseNumber(run, &x) || !ParseComma(run) || !ParseNumber(run, &y)) return false;
        double nx = x, ny = y;
        if (relative) Relative(run, x, y, &nx, &ny);
        Move(run, nx, ny, noDraw, returnAfter);
        noDraw = returnAfter = false;
        continue;
      }
      case 'C':
        if (!ParseColour(run, &run.colour)) return false;
        continue;
      case 'S': {
        double n;
        if (!ParseNumber(run, &n)) return false;
        // Negative values and NaN fail; S4 gives scale 1.
        if (!(n >= 0) || !std::isfinite(n)) return Fail(run);
        run.scale = n / 4;
        continue;
      }
      case 'T': {
        // The A of TA may follow blanks but must come next.
        if (PeekHere(run) != 'A' && PeekHere(run) != 'a') return Fail(run);
        ++run.frames.back().at;
        double n;
        if (!ParseNumber(run, &n)) return false;
        if (!std::isfinite(n)) return Fail(run);
        run.angle = n;
        continue;
      }
      case 'A': {
        double n;
        if (!ParseWhole(run, &n)) return false;
        if (n < 0 || n > 3) return Fail(run);
        // A0 to A3 give turns of 0, 90, 180 and 270 degrees.
        run.angle = n * 90;
        continue;
      }
      case 'P': {
        uint32_t fill, border;
        if (!ParseColour(run, &fill) || !ParseComma(run) || !ParseColour(run, &border))
          return false;
        // Painting happens only on the second pass, from the current point; a PaintFrom error
        // stops the run.
        if (run.draw) {
          ScreenImage* image = run.image;
          PaintFrom(image, ToPixel(run.x, image->viewOriginX), ToPixel(run.y, image->viewOriginY),
                    fill & image->colourMask, border & image->colourMask);
          if (ErrorPending()) return false;
        }
        continue;
      }
      case 'X': {
        uint8_t type;
        uint16_t offset;
        // The reference must be of type 3 and point at a 4-byte descriptor holding a little-endian
        // length and a text offset, both inside the data block.
        if (!ReadReference(run, &type, &offset) || type != 3 || offset + 4u > dataBlockSize)
          return Fail(run);
        const uint8_t* descriptor = conventionalMemory + dataBlockAddress + offset;
        const uint32_t length = descriptor[0] | (descriptor[1] << 8);
        const uint32_t textOffset = descriptor[2] | (descriptor[3] << 8);
        if (textOffset + length > dataBlockSize) return Fail(run);
        if (static_cast<int32_t>(run.frames.size()) > kMaxNesting) return Fail(run, 6);
        run.frames.push_back(
            {conventionalMemory + dataBlockAddress + textOffset, static_cast<int32_t>(length), 0});
        continue;
      }
      default:
        return Fail(run);
    }
    // A count defaults to 1, e.g. "R" moves one unit before scaling and "E3" moves (3, -3).
    double n = 1;
    if (StartsNumber(PeekHere(run)) && !ParseNumber(run, &n)) return false;
    double nx, ny;
    Relative(run, ux * n, uy * n, &nx, &ny);
    Move(run, nx, ny, noDraw, returnAfter);
    noDraw = returnAfter = false;
  }
}

}  // namespace

// Runs the commands twice: a checking pass that draws nothing, then a drawing pass. Image state is
// only stored after both succeed.
void DrawStatement(BasicString* commands) {
  if (ErrorPending()) return;
  ScreenImage* image = GraphicsWritePage();
  if (!image) return;
  if (!commands || commands->length <= 0) return;
  const bool window = image->coordMapping == 2;
  DrawRun run{image,
              false,
              0,
              0,
              image->drawColour,
              image->turnAngle,
              image->drawScale,
              ModeAspect(image->mode),
              0,
              {}};
  // With window mapping the stored pen is turned into pixel coordinates relative to the view
  // origin, as every move works in those.
  run.x = window ? double(image->penX) * image->scaleX + image->scaleAddX : image->penX;
  run.y = window ? double(image->penY) * image->scaleY + image->scaleAddY : image->penY;
  // Copied before any frame is pushed, so the second pass restarts from the same state with an
  // empty stack.
  const DrawRun start = run;
  run.frames.push_back({commands->text, commands->length, 0});
  if (!Execute(run)) return RaiseError(run.error ? run.error : kIllegalFunctionCall);
  // The pen the commands end at must be a SINGLE point; beyond that range nothing is drawn.
  const float endX = RoundToSingle(window ? (run.x - image->scaleAddX) / image->scaleX : run.x);
  const float endY = RoundToSingle(window ? (run.y - image->scaleAddY) / image->scaleY : run.y);
  if (!std::isfinite(endX) || !std::isfinite(endY)) return RaiseError(kOverflow);
  // The drawing pass repeats the same commands from the same start, so it ends at the point
  // checked above.
  run = start;
  run.draw = true;
  run.frames.push_back({commands->text, commands->length, 0});
  if (!Execute(run)) return RaiseError(run.error ? run.error : kIllegalFunctionCall);
  image->drawColour = run.colour;
  image->turnAngle = run.angle;
  image->drawScale = run.scale;
  image->penX = endX;
  image->penY = endY;
}

}  // namespace runtime
