// The driver's view of the screen: the displayed page's text, read where the page stands still.
#include <cstdio>

#include "display/display.h"
#include "driver/driver.h"
#include "platform/platform.h"
#include "screen/screen.h"

using namespace runtime;

namespace {

// Capture handshake between the script thread and the frame builder's page observer.
// 0 idle; 1 requested (script thread, release); 3 taken by the observer (compare-exchange
// from 1, so the script thread can withdraw a request nobody served); 2 done (observer,
// release, after `captured` is complete). The script thread stores 0 after reading.
std::atomic<int32_t> captureState{0};
ScreenText captured;  // written by the observer between states 3 and 2

}  // namespace

ScreenText ReadPageText(const ScreenImage* page) {
  ScreenText text;
  text.mode = page->mode;
  text.cols = TextColumns(page);
  text.rows = TextRows(page);
  for (int32_t row = 1; row <= text.rows; ++row) {
    std::string line;
    for (int32_t col = 1; col <= text.cols; ++col) {
      uint8_t code;
      if (page->mode == 0) {
        code = page->pixels[((row - 1) * page->width + (col - 1)) * 2];
      } else {
        code = static_cast<uint8_t>(ReadCharAt(page, col, row));
      }
      AppendCp437(&line, code);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text.lines.push_back(std::move(line));
  }
  return text;
}

void ObserveDisplayPage(const ScreenImage* page) {
  int32_t expected = 1;
  if (captureState.load(std::memory_order_relaxed) != 1 ||
      !captureState.compare_exchange_strong(expected, 3, std::memory_order_acquire)) {
    return;
  }
  LivePageReads livePage;
  captured = ReadPageText(page);
  captureState.store(2, std::memory_order_release);
}

ScreenText CaptureScreenText() {
  captureState.store(1, std::memory_order_release);
  const int64_t start = MillisecondClock();
  for (;;) {
    int32_t state = captureState.load(std::memory_order_acquire);
    if (state == 2) {
      ScreenText text = captured;
      captureState.store(0, std::memory_order_release);
      return text;
    }
    if (state == 1 && MillisecondClock() - start > 250) {
      // Nobody builds frames (manual display, hidden window, or a screen change holding the
      // builder): withdraw the request and read the page directly.
      int32_t expected = 1;
      if (captureState.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) {
        ScreenImage* page = displayPage.image.load(std::memory_order_acquire);
        if (page == nullptr) return ScreenText{};
        LivePageReads livePage;
        return ReadPageText(page);
      }
    }
    Sleep(2);
  }
}

std::string FormatScreenText(const ScreenText& text) {
  char header[96];
  std::snprintf(header, sizeof header, "--- screen %dx%d mode %d ---\n", text.cols, text.rows,
                text.mode);
  std::string out = header;
  for (const std::string& line : text.lines) {
    out += line;
    out += '\n';
  }
  out += "--- end ---\n";
  return out;
}
