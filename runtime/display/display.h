// Display output: the frame ring, the frame builder, and the contract of the window layers.
//
// How the pieces meet:
// - The frame thread (or the program thread in manual display) calls BuildFrame, which turns
//   the displayed ScreenImage page into a block of 32-bit pixels (bytes B, G, R, A) in the
//   next slot of a 64-slot ring and then publishes it by storing newestSlot (release).
// - The display thread of the linked window layer (freeglut, or the headless presenter of the
//   scripted driver) loads newestSlot (acquire), shows that frame, and marks every older
//   frame seen (release). Only seen frames outside the four newest are freed or recycled
//   (BuildFrame loads slotSeen with acquire), so the display never reads a block that is
//   being rewritten.
// - Window options (full screen, resize policy, title) are request words that the program
//   thread stores and the display thread carries out; the mouse mapping goes the other way.
//
// Invariants:
// - Slots are numbered 1..64; the successor of 64 is 1. oldestSlot and newestSlot are 0 until
//   the first frame exists, then every slot from oldestSlot to newestSlot holds pixels.
// - A slot taken for a new frame holds no pixels; otherwise the process ends with status 9090.
// - The four newest frames are never freed.
#pragma once

#include <atomic>
#include <cstdint>

namespace runtime {

struct ScreenImage;
struct BasicString;

// ============================================================================================
// Frame ring
// ============================================================================================

constexpr int32_t kFrameRingSlots = 64;
constexpr int kRingBrokenExitStatus = 9090;

struct FrameSlot {
  // Written only by the frame builder while the slot is unpublished (or seen and not among
  // the four newest); the display reads them after loading newestSlot with acquire.
  uint32_t* slotPixels = nullptr;  // the frame's pixels, owned by the ring; null when empty
  int32_t slotWidth = 0;           // width in pixels
  int32_t slotHeight = 0;          // height in pixels
  int32_t slotBytes = 0;           // slotWidth x slotHeight x 4
  // Written by the display thread (release) when a newer frame existed as it looked; the
  // builder clears it when it takes the slot and loads it with acquire before reusing the
  // block. A stale 0 only keeps a block alive one call longer.
  std::atomic<uint8_t> slotSeen{0};
  // Written by the display thread when it has drawn the frame; cleared by the builder when
  // it takes the slot. A stale value draws a frame once more or once less.
  std::atomic<uint8_t> slotDrawn{0};
};

// Index 0 is unused so that slot numbers are the ring positions 1..64.
extern FrameSlot frameRing[kFrameRingSlots + 1];
// Oldest slot still holding pixels. Written by the frame builder; read by the display thread
// (acquire). A stale read marks fewer frames seen this time.
extern std::atomic<int32_t> oldestSlot;
// Most recently completed frame. Written by the frame builder with release after the pixels
// are complete; the display loads it with acquire before touching the slot.
extern std::atomic<int32_t> newestSlot;

// Successor of a slot number (64 -> 1) and its predecessor with 0 read as 64.
inline int32_t NextSlot(int32_t slot) {
  return slot >= kFrameRingSlots ? 1 : slot + 1;
}
inline int32_t PreviousSlot(int32_t slot) {
  return slot <= 1 ? kFrameRingSlots : slot - 1;
}

// Start-up: empties the ring and forgets every earlier frame (frees all pixel blocks).
// Only while no display thread presents (start-up, tests).
void ResetFrameRing();

// ============================================================================================
// Shared display words
// ============================================================================================

// No window output: the builder does nothing. Program thread writes; relaxed.
extern std::atomic<int32_t> windowHidden;
// Set at the end of every frame-builder call; DisplayNow clears it and waits for it.
// Frame builder stores with release; DisplayNow loads with acquire.
extern std::atomic<int32_t> frameDone;
// Frame-thread pass counter (every second pass); bit 3 is the blink phase. Frame thread
// writes; any thread reads relaxed (a stale read shifts a blink by one frame).
extern std::atomic<uint32_t> frameCounter;
// The newest frame may be updated incrementally. The builder sets it after a frame and clears
// it when screenLayoutChanges moved (SCREEN, WIDTH, font and image-table changes) or the ring
// is reset. Builder only, apart from the ring reset.
extern std::atomic<int32_t> previousFrameValid;
// Number of frames published since start (builder writes; readers relaxed). For tests and
// the driver: a stale read waits one more look.
extern std::atomic<uint32_t> framesBuilt;
// Counted up (and futex-woken, WakePresenter) whenever the window has something new to take:
// a published frame, a new title, a full-screen request. A window layer without a timer of
// its own (the driver's) sleeps on it between looks. Any thread; a stale read only means one
// more look.
extern std::atomic<int32_t> presentWake;
void WakePresenter();

// Frame thread: the frame thread's frame attempt of every second pass.
void BuildFrame();
// Builds from the given page instead of the display page (tests and benchmarks).
void BuildFrameFrom(ScreenImage* page);
// Display thread: marks every frame from oldestSlot up to, not including, newestSlot as seen
// and returns newestSlot (0 while no frame exists). Both window layers' presenters use it at
// the start and at the end of a presentation.
int32_t MarkOlderFramesSeen();

// Optional observer of the displayed page, called by the frame builder (frame thread, or the
// program thread in manual display) at every call where the page stands still and may be
// read: no displayPause in progress, the page exists. The headless driver reads the screen
// text through it. Stored once by the window layer (release) before frames are built.
extern std::atomic<void (*)(const ScreenImage* page)> displayPageObserver;

// Program thread: manual display of the screen (_DISPLAY).
void DisplayNow();
// Tests: forgets the builder's memory of the previous frame (previous cells, palette,
// cursor cell, blink phases) and resets frameCounter, frameDone and autoDisplay.
void ResetFrameBuilder();

// ============================================================================================
// Frame building, pure parts (exposed for tests)
// ============================================================================================

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
};
// Pixel size of the frame of a page: text pages cells x the font's cell, others the page.
FrameSize FrameSizeOf(const ScreenImage* page);

// Rows of a text cell painted by the cursor (first..last, 0 at the top of the cell);
// first > last when nothing is painted.
struct CursorRows {
  int32_t first = 1;
  int32_t last = 0;
};
CursorRows CursorRowsOf(int32_t start, int32_t stop, int32_t cellHeight);

// Scope in which the builder reads page memory that the program thread may be writing at the
// same moment. A torn read only shows a half-drawn page in one frame (the next frame repairs
// it, because the copies the builder compares against hold what it painted); under the thread
// sanitizer the scope tells it so.
// End() closes the scope early (before taking a ring slot, which may end the process) and
// Begin() reopens it.
struct LivePageReads {
  LivePageReads();
  ~LivePageReads();
  void Begin();
  void End();
  bool active = false;
  LivePageReads(const LivePageReads&) = delete;
  LivePageReads& operator=(const LivePageReads&) = delete;
};

// ============================================================================================
// Window state: words shared between the program and display threads
// ============================================================================================

// Current client size of the window, the size before the last reshape (reshape callback
// writes; relaxed).
extern std::atomic<int32_t> windowWidth, windowHeight;
extern std::atomic<int32_t> previousWindowWidth, previousWindowHeight;
// 1 the window always follows the frame size; 0 the user may resize it. Program thread.
extern std::atomic<int32_t> resizeLocked;
// 0 draw 1:1; 1 stretch nearest; 2 stretch linear. Program thread.
extern std::atomic<int32_t> scaleMode;
// -1 nothing pending; 0 leave full screen; 1 stretched; 2 keeping the aspect. Program thread
// stores a request when it is -1; the display thread carries it out and stores -1.
extern std::atomic<int32_t> fullScreenRequest;
// Full-screen state in effect (0 windowed). Display thread.
extern std::atomic<int32_t> fullScreenMode;
// Linear magnification in full screen. Program thread.
extern std::atomic<int32_t> fullScreenSmooth;
// 2: frame drawn first (behind); 1: drawn last with alpha blending. Program thread.
extern std::atomic<int32_t> layerOrder;

// How window pixels map to frame pixels for the mouse: frame x = (window x + offset) x scale,
// clamped to 0..max. Display thread writes at every presentation; the mouse functions read
// (relaxed; a stale read maps one event with the previous window size).
extern std::atomic<int32_t> mouseOffsetX, mouseOffsetY;
extern std::atomic<float> mouseScaleX, mouseScaleY;
extern std::atomic<int32_t> mouseMaxX, mouseMaxY;

// Program-thread window options.
void SetFullScreen(int32_t kind, int32_t flags);
int32_t GetFullScreen();
void SetResizePolicy(int32_t kind, int32_t mode);
int32_t TakeResizeEvent();  // -1 once after each reshape while resizing is allowed, else 0
int32_t ResizeWidth();
int32_t ResizeHeight();
void SetLayerOrder(int32_t n);
// _TITLE: keeps the text as the window title; the display thread applies it. Nothing while
// an error is pending.
void SetWindowTitle(BasicString* text);
void SetWindowTitleText(const char* text);

// A window size with the frame's aspect after the user reshaped the window (scaling on):
// follows the dimension the user changed (the height rule wins when neither changed).
// Sizes are cut toward zero from the single-precision aspect in extended precision.
FrameSize WindowSizeKeepingAspect(float frameAspect, int32_t width, int32_t height,
                                  int32_t previousWidth, int32_t previousHeight);

// Display thread side of the window words.
// Records a reshape (both window layers call it from their reshape handling).
void WindowReshaped(int32_t w, int32_t h);
// The display thread takes a title change: copies the title into buffer (NUL-terminated)
// and returns true when one was pending. With no title set the buffer gets "Untitled".
bool TakeWindowTitle(char* buffer, int32_t size);
// Reshape bookkeeping shared by both window layers' presenters.
extern std::atomic<int32_t> reshapePending;  // display thread; asked for a size, waiting
extern std::atomic<int32_t> forceRedraw;     // reshape sets: draw the newest frame again

}  // namespace runtime
