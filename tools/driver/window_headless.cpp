// The headless window layer: presents frames without OpenGL as they are published and takes
// its keys, close requests and dialog answers from the scripted driver.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/input.h"
#include "driver/driver.h"
#include "lifecycle/lifecycle.h"
#include "platform/platform.h"

using namespace runtime;

std::atomic<uint32_t> framesPresented{0};
std::atomic<uint32_t> framesPresentedUpTo{0};

namespace {

// ---- Input queue: one producer (the script thread), one consumer (the presenter) ----------

constexpr uint32_t kQueueSize = 1024;
// The presenter's longest sleep: a safety net, since everything it takes wakes it.
constexpr uint32_t kPresenterIdleMs = 100;

struct HeadlessWindow {
  WindowEvent events[kQueueSize];       // written by the script thread before writeIndex
  std::atomic<uint32_t> writeIndex{0};  // script thread (release); presenter acquires
  std::atomic<uint32_t> readIndex{0};   // presenter (release); script thread acquires
  bool batching = false;                // script thread only: events held back until the end
  uint32_t batchWrite = 0;              // script thread only: the write index while batching
  // Newest-frame copy for the script thread: 0 idle, 1 requested (script thread, release),
  // 2 done (presenter, release, after the copy below is complete).
  std::atomic<int32_t> frameRequest{0};
  int32_t copyWidth = 0;
  int32_t copyHeight = 0;
  std::vector<uint32_t> copyPixels;
  bool copyValid = false;
};
HeadlessWindow window;

// ---- Dialogs -------------------------------------------------------------------------------

struct HeadlessDialogs {
  std::mutex boxLock;    // one box at a time, whichever threads ask
  std::mutex stateLock;  // guards `open`'s texts between the box and the script
  DriverDialog open;     // the open box (valid while isOpen)
  bool isOpen = false;
  std::atomic<int32_t> answer{0};      // script thread stores the answer (release)
  std::atomic<uint32_t> answerFor{0};  // sequence the answer belongs to
  uint32_t sequence = 0;               // dialogs opened (under stateLock)
};
HeadlessDialogs dialogs;

void TakeEvents() {
  uint32_t read = window.readIndex.load(std::memory_order_relaxed);
  const uint32_t write = window.writeIndex.load(std::memory_order_acquire);
  if (read == write) return;
  HoldKeyWakes();  // the events taken together reach the program together
  while (read != write) {
    const WindowEvent& event = window.events[read % kQueueSize];
    switch (event.kind) {
      case WindowEventKind::Keyboard:
        OnKeyboard(static_cast<unsigned char>(event.code), event.argument);
        break;
      case WindowEventKind::KeyboardUp:
        OnKeyboardUp(static_cast<unsigned char>(event.code), event.argument);
        break;
      case WindowEventKind::Special:
        OnSpecial(event.code, event.argument);
        break;
      case WindowEventKind::SpecialUp:
        OnSpecialUp(event.code, event.argument);
        break;
      case WindowEventKind::KeyHook:
        WindowKeyHook(event.code, event.argument);
        break;
      case WindowEventKind::Close:
        // As the window's close hook does: the window stays, the runtime decides.
        exitRequests.fetch_or(1, std::memory_order_release);
        break;
    }
    ++read;
    window.readIndex.store(read, std::memory_order_release);
  }
  ReleaseKeyWakes();
}

// The headless PresentFrame: the same bookkeeping as the window's presenter without drawing.
void Present() {
  // Frames published so far; the newest of them is the one about to be shown.
  const uint32_t built = framesBuilt.load(std::memory_order_acquire);
  const int32_t newest = MarkOlderFramesSeen();
  if (newest == 0) return;
  FrameSlot& frame = frameRing[newest];
  // Requests the window could carry out: none here, so full screen stays off.
  if (fullScreenRequest.load(std::memory_order_acquire) != -1) {
    fullScreenMode.store(0, std::memory_order_relaxed);
    fullScreenRequest.store(-1, std::memory_order_release);
  }
  if (frame.slotDrawn.load(std::memory_order_relaxed) != 0 &&
      forceRedraw.load(std::memory_order_relaxed) == 0) {
    return;
  }
  forceRedraw.store(0, std::memory_order_relaxed);
  // The window follows the frame size at once (no window system to wait for).
  if (windowWidth.load(std::memory_order_relaxed) != frame.slotWidth ||
      windowHeight.load(std::memory_order_relaxed) != frame.slotHeight) {
    WindowReshaped(frame.slotWidth, frame.slotHeight);
    forceRedraw.store(0, std::memory_order_relaxed);
  }
  mouseOffsetX.store(0, std::memory_order_relaxed);
  mouseOffsetY.store(0, std::memory_order_relaxed);
  mouseScaleX.store(1.0f, std::memory_order_relaxed);
  mouseScaleY.store(1.0f, std::memory_order_relaxed);
  mouseMaxX.store(frame.slotWidth - 1, std::memory_order_relaxed);
  mouseMaxY.store(frame.slotHeight - 1, std::memory_order_relaxed);
  frame.slotDrawn.store(1, std::memory_order_release);
  MarkOlderFramesSeen();
  // A paused program shows no new picture (the window would not swap buffers).
  if ((pauseFlag.load(std::memory_order_relaxed) & 1) == 0) {
    framesPresented.store(framesPresented.load(std::memory_order_relaxed) + 1,
                          std::memory_order_release);
    framesPresentedUpTo.store(built, std::memory_order_release);
  }
}

void ServeFrameRequest() {
  if (window.frameRequest.load(std::memory_order_acquire) != 1) return;
  const int32_t newest = newestSlot.load(std::memory_order_acquire);
  window.copyValid = newest != 0;
  if (window.copyValid) {
    const FrameSlot& frame = frameRing[newest];
    window.copyWidth = frame.slotWidth;
    window.copyHeight = frame.slotHeight;
    window.copyPixels.assign(
        frame.slotPixels,
        frame.slotPixels + static_cast<size_t>(frame.slotWidth) * frame.slotHeight);
  }
  window.frameRequest.store(2, std::memory_order_release);
}

}  // namespace

namespace {

void PublishEvents(uint32_t write) {
  window.writeIndex.store(write, std::memory_order_release);
  WakePresenter();
}

}  // namespace

void PostWindowEvent(const WindowEvent& event) {
  uint32_t write =
      window.batching ? window.batchWrite : window.writeIndex.load(std::memory_order_relaxed);
  while (write - window.readIndex.load(std::memory_order_acquire) >= kQueueSize) {
    // A batch larger than the queue goes out in parts.
    if (window.batching) PublishEvents(write);
    Sleep(1);
  }
  window.events[write % kQueueSize] = event;
  ++write;
  if (window.batching) {
    window.batchWrite = write;
  } else {
    PublishEvents(write);
  }
}

void BeginWindowEventBatch() {
  window.batchWrite = window.writeIndex.load(std::memory_order_relaxed);
  window.batching = true;
}

void EndWindowEventBatch() {
  window.batching = false;
  PublishEvents(window.batchWrite);
}

bool WindowEventsTaken() {
  return window.readIndex.load(std::memory_order_acquire) ==
         window.writeIndex.load(std::memory_order_relaxed);
}

bool RequestNewestFrame(int32_t* width, int32_t* height, std::vector<uint32_t>* pixels) {
  window.frameRequest.store(1, std::memory_order_release);
  WakePresenter();
  while (window.frameRequest.load(std::memory_order_acquire) != 2) Sleep(1);
  const bool valid = window.copyValid;
  *width = window.copyWidth;
  *height = window.copyHeight;
  pixels->swap(window.copyPixels);
  window.frameRequest.store(0, std::memory_order_release);
  return valid;
}

void HeadlessWindowRun(int /*argc*/, char** /*argv*/) {
  displayPageObserver.store(ObserveDisplayPage, std::memory_order_release);
  windowCreated.store(1, std::memory_order_release);
  StartDriverThread();
  char title[256];
  // The display thread's loop. Without a screen to refresh it looks only when there is
  // something to take: a frame, a title, a full-screen request (the runtime counts up
  // presentWake), keys or a frame request from the script. The word is read before the look,
  // so anything that arrives during it ends the sleep that follows.
  for (;;) {
    const int32_t seen = presentWake.load(std::memory_order_acquire);
    TakeWindowTitle(title, sizeof title);
    TakeEvents();
    Present();
    ServeFrameRequest();
    WaitOnWord(&presentWake, seen, kPresenterIdleMs);
  }
}

// ---- The message box: waits for the script's answer ------------------------------------------

int HeadlessMessageBox(const char* text, const char* caption, uint32_t style) {
  std::lock_guard<std::mutex> one(dialogs.boxLock);
  uint32_t sequence;
  {
    std::lock_guard<std::mutex> hold(dialogs.stateLock);
    sequence = ++dialogs.sequence;
    dialogs.open.caption = caption != nullptr ? caption : "";
    dialogs.open.text = text != nullptr ? text : "";
    dialogs.open.style = style;
    dialogs.open.sequence = sequence;
    dialogs.isOpen = true;
  }
  int answer = 0;
  while (answer == 0) {
    Sleep(5);
    if (dialogs.answerFor.load(std::memory_order_acquire) == sequence) {
      answer = dialogs.answer.load(std::memory_order_acquire);
    } else if (exitInProgress.load(std::memory_order_relaxed) != 0) {
      // The shutdown has begun (a close request, Break): the box goes down as if answered No
      // (OK for a one-button box).
      answer = (style & 0xF) == MessageBoxYesNo ? MessageBoxAnswerNo : MessageBoxAnswerOk;
    }
  }
  std::lock_guard<std::mutex> hold(dialogs.stateLock);
  dialogs.isOpen = false;
  return answer;
}

bool OpenDialog(DriverDialog* dialog) {
  std::lock_guard<std::mutex> hold(dialogs.stateLock);
  if (!dialogs.isOpen) return false;
  *dialog = dialogs.open;
  return true;
}

void AnswerDialog(uint32_t sequence, int answer) {
  dialogs.answer.store(answer, std::memory_order_release);
  dialogs.answerFor.store(sequence, std::memory_order_release);
}
