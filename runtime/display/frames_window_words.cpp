// Window words shared by the program thread and the display thread: options, title, reshapes.
#include <mutex>
#include <string>

#include "display/display_internal.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "values/values.h"

namespace runtime {

std::atomic<int32_t> windowWidth{640}, windowHeight{400};
std::atomic<int32_t> previousWindowWidth{640}, previousWindowHeight{400};
std::atomic<int32_t> resizeLocked{1};
std::atomic<int32_t> scaleMode{0};
std::atomic<int32_t> fullScreenRequest{-1};
std::atomic<int32_t> fullScreenMode{0};
std::atomic<int32_t> fullScreenSmooth{0};
std::atomic<int32_t> layerOrder{2};
std::atomic<int32_t> mouseOffsetX{0}, mouseOffsetY{0};
std::atomic<float> mouseScaleX{1.0f}, mouseScaleY{1.0f};
std::atomic<int32_t> mouseMaxX{639}, mouseMaxY{399};
std::atomic<int32_t> reshapePending{1};
std::atomic<int32_t> forceRedraw{0};

namespace {

// Window state owned by this file.
struct WindowWords {
  // Size passed to the last reshape: display thread writes, program thread reads (relaxed;
  // a stale read reports the previous size once).
  std::atomic<int32_t> resizeWidth{0};
  std::atomic<int32_t> resizeHeight{0};
  // A reshape happened since the program last asked. Display thread sets, program thread
  // clears; relaxed (a stale read reports the event one call later).
  std::atomic<int32_t> resizeEvent{0};
  // The kept title and whether the display thread has applied it. The text is handed
  // between the program and display threads under titleLock (rarely taken: only when the
  // title changes and when the display thread sees titleChanged).
  std::mutex titleLock;
  std::string title;                     // kept title; empty means "Untitled"
  std::atomic<int32_t> titleChanged{0};  // program thread sets (release), display clears
};
WindowWords words;

}  // namespace

void SetWindowTitleText(const char* text) {
  {
    std::lock_guard<std::mutex> hold(words.titleLock);
    words.title = text != nullptr ? text : "";
  }
  words.titleChanged.store(1, std::memory_order_release);
  WakePresenter();
}

void SetWindowTitle(BasicString* text) {
  if (ErrorPending() || text == nullptr) return;
  std::string kept(reinterpret_cast<const char*>(text->text), text->length > 0 ? text->length : 0);
  SetWindowTitleText(kept.c_str());
}

bool TakeWindowTitle(char* buffer, int32_t size) {
  bool changed = words.titleChanged.load(std::memory_order_acquire) != 0;
  if (changed) words.titleChanged.store(0, std::memory_order_relaxed);
  if (size <= 0) return changed;
  std::lock_guard<std::mutex> hold(words.titleLock);
  const std::string& title = words.title.empty() ? std::string("Untitled") : words.title;
  size_t n = title.size() < static_cast<size_t>(size - 1) ? title.size() : size - 1;
  title.copy(buffer, n);
  buffer[n] = '\0';
  return changed;
}

void WindowReshaped(int32_t w, int32_t h) {
  words.resizeWidth.store(w, std::memory_order_relaxed);
  words.resizeHeight.store(h, std::memory_order_relaxed);
  words.resizeEvent.store(1, std::memory_order_relaxed);
  previousWindowWidth.store(windowWidth.load(std::memory_order_relaxed), std::memory_order_relaxed);
  previousWindowHeight.store(windowHeight.load(std::memory_order_relaxed),
                             std::memory_order_relaxed);
  windowWidth.store(w, std::memory_order_relaxed);
  windowHeight.store(h, std::memory_order_relaxed);
  reshapePending.store(0, std::memory_order_relaxed);
  forceRedraw.store(1, std::memory_order_relaxed);
}

void SetFullScreen(int32_t kind, int32_t flags) {
  fullScreenSmooth.store(flags & 1, std::memory_order_relaxed);
  while (fullScreenRequest.load(std::memory_order_acquire) != -1 &&
         exitInProgress.load(std::memory_order_relaxed) == 0) {
    Sleep(1);
  }
  DisplayNow();
  fullScreenRequest.store(kind == 1 ? 0 : kind == 3 ? 2 : 1, std::memory_order_release);
  WakePresenter();
}

int32_t GetFullScreen() {
  return fullScreenMode.load(std::memory_order_relaxed);
}

void SetResizePolicy(int32_t kind, int32_t mode) {
  if (kind == 1) resizeLocked.store(0, std::memory_order_relaxed);
  if (kind == 2) resizeLocked.store(1, std::memory_order_relaxed);
  scaleMode.store(mode, std::memory_order_relaxed);
}

int32_t TakeResizeEvent() {
  if (resizeLocked.load(std::memory_order_relaxed) != 0) return 0;
  if (words.resizeEvent.load(std::memory_order_relaxed) == 0) return 0;
  words.resizeEvent.store(0, std::memory_order_relaxed);
  return -1;
}

int32_t ResizeWidth() {
  return words.resizeWidth.load(std::memory_order_relaxed);
}
int32_t ResizeHeight() {
  return words.resizeHeight.load(std::memory_order_relaxed);
}

FrameSize WindowSizeKeepingAspect(float frameAspect, int32_t width, int32_t height,
                                  int32_t previousWidth, int32_t previousHeight) {
  const long double aspect = frameAspect;
  const int32_t widthChange = width > previousWidth ? width - previousWidth : previousWidth - width;
  const int32_t heightChange =
      height > previousHeight ? height - previousHeight : previousHeight - height;
  FrameSize size;
  if (heightChange == 0 || (widthChange != 0 && heightChange < widthChange)) {
    size.width = width;
    size.height = static_cast<int32_t>(width / aspect);
  } else {
    size.height = height;
    size.width = static_cast<int32_t>(aspect * height);
  }
  if (size.width < 1) size.width = 1;
  if (size.height < 1) size.height = 1;
  return size;
}

void SetLayerOrder(int32_t n) {
  layerOrder.store(n, std::memory_order_relaxed);
}

}  // namespace runtime
