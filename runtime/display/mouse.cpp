// The mouse: the event ring filled by the window callbacks, the program's mouse functions,
// and the per-device records of the generic input-device functions.
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "display/display.h"
#include "display/input.h"
#include "ground/ground.h"
#include "screen/screen.h"

namespace runtime {

namespace {

constexpr uint32_t kRingSize = 65536;
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr size_t kDeviceRecordsStart = 16;
constexpr size_t kDeviceRecordsMax = 1024;

// One ring entry packed into two words, so that a reader never sees half an entry:
// position holds mouseX, mouseY, mouseMoveX, mouseMoveY as four int16 values.
struct MouseEntry {
  std::atomic<uint64_t> position{0};
  std::atomic<uint32_t> buttons{0};  // bit 0 left, 1 middle, 2 right, 3 wheel up, 4 wheel down
};

struct MouseEventFields {
  int16_t x = 0, y = 0, moveX = 0, moveY = 0;
  uint32_t buttons = 0;
};

uint64_t Pack(int16_t x, int16_t y, int16_t mx, int16_t my) {
  return static_cast<uint64_t>(static_cast<uint16_t>(x)) |
         static_cast<uint64_t>(static_cast<uint16_t>(y)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(mx)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(my)) << 48;
}

int16_t Field(uint64_t packed, int n) {
  return static_cast<int16_t>(static_cast<uint16_t>(packed >> (16 * n)));
}

int16_t Clamp16(int v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<int16_t>(v);
}

struct MouseState {
  // Entries are written by the display thread before it publishes writeIndex (release); the
  // program thread loads writeIndex (acquire) before reading. readIndex is moved by the
  // program thread and, when the ring is full, by the writer (compare-exchange both ways).
  MouseEntry ring[kRingSize];
  std::atomic<uint32_t> writeIndex{0};  // the newest entry
  std::atomic<uint32_t> readIndex{0};   // the program's current entry

  // Device records: display thread appends, program thread reads; guarded by recordLock.
  std::mutex recordLock;
  bool recordsActive = false;              // the device list has been built
  std::vector<MouseDeviceRecord> records;  // oldest first
  size_t recordCapacity = 0;               // doubles up to kDeviceRecordsMax
};
MouseState mouse;

// One counter for every device's records.
std::atomic<uint64_t> deviceEventSequence{0};

MouseEventFields ReadEntry(uint32_t i) {
  MouseEventFields e;
  uint64_t p = mouse.ring[i].position.load(std::memory_order_relaxed);
  e.x = Field(p, 0);
  e.y = Field(p, 1);
  e.moveX = Field(p, 2);
  e.moveY = Field(p, 3);
  e.buttons = mouse.ring[i].buttons.load(std::memory_order_relaxed);
  return e;
}

MouseEventFields Newest() {
  return ReadEntry(mouse.writeIndex.load(std::memory_order_relaxed));
}

void AppendEntry(const MouseEventFields& e) {
  uint32_t w = mouse.writeIndex.load(std::memory_order_relaxed);
  uint32_t next = (w + 1) & kRingMask;
  uint32_t r = mouse.readIndex.load(std::memory_order_acquire);
  if (next == r) {
    mouse.readIndex.compare_exchange_strong(r, (r + 1) & kRingMask, std::memory_order_acq_rel);
  }
  mouse.ring[next].position.store(Pack(e.x, e.y, e.moveX, e.moveY), std::memory_order_relaxed);
  mouse.ring[next].buttons.store(e.buttons, std::memory_order_relaxed);
  mouse.writeIndex.store(next, std::memory_order_release);
}

// Appends a device record made from the previous one by `change`.
template <typename Change>
void AppendDeviceRecord(Change change) {
  std::lock_guard<std::mutex> guard(mouse.recordLock);
  if (!mouse.recordsActive) return;
  MouseDeviceRecord record = mouse.records.empty() ? MouseDeviceRecord{} : mouse.records.back();
  change(record);
  record.sequence = deviceEventSequence.fetch_add(1, std::memory_order_relaxed) + 1;
  if (mouse.records.size() == mouse.recordCapacity) {
    if (mouse.recordCapacity < kDeviceRecordsMax) {
      mouse.recordCapacity =
          mouse.recordCapacity == 0 ? kDeviceRecordsStart : mouse.recordCapacity * 2;
      if (mouse.recordCapacity > kDeviceRecordsMax) mouse.recordCapacity = kDeviceRecordsMax;
      mouse.records.reserve(mouse.recordCapacity);
    } else {
      mouse.records.erase(mouse.records.begin());
    }
  }
  mouse.records.push_back(record);
}

void ButtonEvent(int32_t button, bool down, int x, int y) {
  MouseEventFields e = Newest();
  e.x = Clamp16(x);
  e.y = Clamp16(y);
  e.moveX = 0;
  e.moveY = 0;
  uint32_t bit = 1u << (button - 1);
  e.buttons = down ? (e.buttons | bit) : (e.buttons & ~bit);
  AppendEntry(e);
  if (button <= 3) {
    // Device record bytes are in the order left, middle, right.
    AppendDeviceRecord([&](MouseDeviceRecord& r) { r.buttons[button - 1] = down ? 1 : 0; });
  } else if (down) {
    AppendDeviceRecord([&](MouseDeviceRecord& r) { r.wheel = button == 4 ? -1.0f : 1.0f; });
    AppendDeviceRecord([](MouseDeviceRecord& r) { r.wheel = 0.0f; });
  }
}

// Axis value -1..1 of a window position across the newest frame.
float AxisOf(int position, int32_t offset, int32_t frameSize) {
  int32_t span = frameSize - 2 * offset - 1;
  if (span <= 0) return 0.0f;
  int32_t v = position - offset;
  if (v < 0) v = 0;
  if (v > span) v = span;
  return static_cast<float>(v) / static_cast<float>(span) * 2.0f - 1.0f;
}

// The program's current entry.
MouseEventFields Current() {
  return ReadEntry(mouse.readIndex.load(std::memory_order_acquire));
}

// Page coordinate of a window coordinate (MouseX/MouseY).
float PageCoordinate(int16_t windowPos, int32_t offset, float scale, int32_t max, bool horizontal) {
  auto v = static_cast<int32_t>(std::trunc((static_cast<float>(windowPos) + offset) * scale));
  if (v > max) v = max;
  if (v < 0) v = 0;
  ScreenImage* page = displayPage.image.load(std::memory_order_acquire);
  if (page == nullptr) return static_cast<float>(v);
  int32_t font = page->font;
  int32_t cell = 1;
  if (page->isText != 0) {
    if (font >= 0 && font < kFontTableSize) cell = horizontal ? fontWidth[font] : fontHeight[font];
    if (cell <= 0) cell = 1;
  }
  int32_t extent = (horizontal ? page->width : page->height) * cell;
  if (v >= extent) v = extent - 1;
  if (v < 0) v = 0;
  if (page->isText == 0) return static_cast<float>(v);
  int32_t c = v / cell + 1;
  float f = static_cast<float>(v) / static_cast<float>(cell) + 0.5f;
  auto r = static_cast<int32_t>(std::nearbyint(f));  // halves to even
  if (c < r) f -= 0.001f;
  if (r < c) f += 0.001f;
  return f;
}

}  // namespace

// ---- Window callbacks (display thread) ----------------------------------------------------

void OnMouseButton(int button, int state, int x, int y) {
  int32_t b;
  switch (button) {
    case 0:
      b = 1;
      break;
    case 1:
      b = 2;
      break;
    case 2:
      b = 3;
      break;
    case 4:
      b = 4;
      break;
    case 5:
      b = 5;
      break;
    default:
      b = 1;
      break;
  }
  if (state == 0) {
    ButtonEvent(b, true, x, y);
  } else if (state == 1) {
    ButtonEvent(b, false, x, y);
  }
}

void OnMouseMotion(int x, int y) {
  MouseEventFields e = Newest();
  e.x = Clamp16(x);
  e.y = Clamp16(y);
  e.moveX = 0;
  e.moveY = 0;
  AppendEntry(e);
  AppendEntry(e);
  int32_t slot = newestSlot.load(std::memory_order_acquire);
  int32_t frameWidth = slot > 0 ? frameRing[slot].slotWidth : 640;
  int32_t frameHeight = slot > 0 ? frameRing[slot].slotHeight : 400;
  float ax = AxisOf(x, mouseOffsetX.load(std::memory_order_relaxed), frameWidth);
  float ay = AxisOf(y, mouseOffsetY.load(std::memory_order_relaxed), frameHeight);
  AppendDeviceRecord([&](MouseDeviceRecord& r) {
    r.axisX = ax;
    r.axisY = ay;
  });
}

void OnMouseWheel(int /*wheel*/, int direction, int x, int y) {
  if (direction == 0) return;
  int32_t b = direction > 0 ? 4 : 5;
  ButtonEvent(b, true, x, y);
  ButtonEvent(b, false, x, y);
}

void OnMouseRawMotion(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  MouseEventFields e = Newest();
  e.moveX = Clamp16(dx);
  e.moveY = Clamp16(dy);
  AppendEntry(e);
  e.moveX = 0;
  e.moveY = 0;
  AppendEntry(e);
}

// ---- Program functions --------------------------------------------------------------------

int32_t NextMouseEvent() {
  for (;;) {
    uint32_t r = mouse.readIndex.load(std::memory_order_acquire);
    uint32_t w = mouse.writeIndex.load(std::memory_order_acquire);
    if (r == w) return 0;
    if (mouse.readIndex.compare_exchange_weak(r, (r + 1) & kRingMask, std::memory_order_acq_rel)) {
      return -1;
    }
  }
}

float MouseX() {
  return PageCoordinate(Current().x, mouseOffsetX.load(std::memory_order_relaxed),
                        mouseScaleX.load(std::memory_order_relaxed),
                        mouseMaxX.load(std::memory_order_relaxed), true);
}

float MouseY() {
  return PageCoordinate(Current().y, mouseOffsetY.load(std::memory_order_relaxed),
                        mouseScaleY.load(std::memory_order_relaxed),
                        mouseMaxY.load(std::memory_order_relaxed), false);
}

int32_t MouseButton(int32_t n) {
  if (ErrorPending()) return 0;
  if (n < 1) {
    RaiseError(kIllegalFunctionCall);
    return 0;
  }
  if (n > 3) return 0;
  static constexpr uint32_t kBitOf[4] = {0, 1, 4, 2};  // 1 left, 2 right, 3 middle
  return (Current().buttons & kBitOf[n]) != 0 ? -1 : 0;
}

int32_t MouseWheel() {
  uint32_t b = Current().buttons;
  bool up = (b & 8) != 0;
  bool down = (b & 16) != 0;
  if (up && down) return 0;
  if (up) return -1;
  if (down) return 1;
  return 0;
}

int32_t MouseMoveX() {
  return Current().moveX;
}
int32_t MouseMoveY() {
  return Current().moveY;
}

void EnableMouseDeviceRecords() {
  std::lock_guard<std::mutex> guard(mouse.recordLock);
  mouse.recordsActive = true;
}

int32_t MouseDeviceRecordCount() {
  std::lock_guard<std::mutex> guard(mouse.recordLock);
  return static_cast<int32_t>(mouse.records.size());
}

MouseDeviceRecord MouseDeviceRecordAt(int32_t i) {
  std::lock_guard<std::mutex> guard(mouse.recordLock);
  if (i < 0 || i >= static_cast<int32_t>(mouse.records.size())) return MouseDeviceRecord{};
  return mouse.records[static_cast<size_t>(i)];
}

void MouseReset() {
  mouse.writeIndex.store(0, std::memory_order_relaxed);
  mouse.readIndex.store(0, std::memory_order_relaxed);
  mouse.ring[0].position.store(0, std::memory_order_relaxed);
  mouse.ring[0].buttons.store(0, std::memory_order_relaxed);
  std::lock_guard<std::mutex> guard(mouse.recordLock);
  mouse.recordsActive = false;
  mouse.records.clear();
  mouse.records.shrink_to_fit();
  mouse.recordCapacity = 0;
}

}  // namespace runtime
