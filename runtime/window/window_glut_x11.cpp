// X11 hooks of the freeglut window: close requests, Pause/Break, auto-repeat, raw motion.
// X11 names its keycode type KeyCode, as the runtime names its key values: the X11 one is
// renamed while its headers are read.
#define KeyCode XKeyCode
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "display/display.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "window/window_internal.h"

// Xlibint.h (for the wire event types) defines min and max macros: include it last.
#include <X11/Xlibint.h>
#undef min
#undef max
#undef KeyCode

#include "display/input.h"

namespace runtime {

std::atomic<unsigned long> programWindowXid{0};

namespace {

// Xlib must be told before its first call that several threads use it (the message box and
// the raw-motion reader have connections of their own on other threads).
struct XlibThreadsFirst {
  XlibThreadsFirst() { XInitThreads(); }
};
XlibThreadsFirst xlibThreadsFirst;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// One raw Pause-key event recorded inside the key hook.
struct RawKey {
  uint8_t press;    // 1 KeyPress, 0 KeyRelease
  uint8_t control;  // ControlMask was in the event's state
};

constexpr uint32_t kRawKeyRing = 64;

// State of the hooks. The hooks run inside Xlib on freeglut's connection (the display
// thread); the atoms and keycodes are set before the hooks are installed.
struct WindowHooks {
  Display* display = nullptr;  // freeglut's connection
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  unsigned int pauseKeycode = 0;  // the keycode of Pause (Break is the same key with Ctrl)
  unsigned int breakKeycode = 0;  // a separate Break keycode, if the keymap has one
  WireToEvent previousClientMessage = nullptr;
  WireToEvent previousKeyPress = nullptr;
  WireToEvent previousKeyRelease = nullptr;
  // Ring of recorded Pause/Break events: the hook writes (release), the display thread takes
  // them outside Xlib (acquire). A full ring drops the newest event.
  RawKey rawKeys[kRawKeyRing] = {};
  std::atomic<uint32_t> rawWrite{0};
  std::atomic<uint32_t> rawRead{0};
  // What each press of the Pause keycode meant, so that its release (which may come without
  // Ctrl) releases the same key. Display thread only.
  KeyCode pressedAs = 0;
  // Raw motion is reported once the pointer has been over the window. Display thread writes,
  // the raw-motion reader reads (relaxed; a stale read drops one early movement).
  std::atomic<int32_t> mouseSeen{0};
};
WindowHooks hooks;

// ClientMessage: a window manager's close request sets bit 0 of exitRequests and is
// swallowed, so freeglut never destroys the window. No Xlib calls in here.
Bool ClientMessageWire(Display* display, XEvent* event, xEvent* wire) {
  Bool queued = hooks.previousClientMessage(display, event, wire);
  if (queued && event->type == ClientMessage && event->xclient.message_type == hooks.wmProtocols &&
      static_cast<Atom>(event->xclient.data.l[0]) == hooks.wmDeleteWindow) {
    exitRequests.fetch_or(1, std::memory_order_release);
    return False;
  }
  return queued;
}

void RecordKey(const XEvent* event) {
  const unsigned int keycode = event->xkey.keycode;
  if (keycode == 0 || (keycode != hooks.pauseKeycode && keycode != hooks.breakKeycode)) return;
  const uint32_t write = hooks.rawWrite.load(std::memory_order_relaxed);
  if (write - hooks.rawRead.load(std::memory_order_acquire) >= kRawKeyRing) return;
  RawKey& raw = hooks.rawKeys[write % kRawKeyRing];
  raw.press = event->type == KeyPress ? 1 : 0;
  raw.control = (event->xkey.state & ControlMask) != 0 || keycode == hooks.breakKeycode ? 1 : 0;
  hooks.rawWrite.store(write + 1, std::memory_order_release);
}

// KeyPress/KeyRelease: look only; the event still reaches freeglut.
Bool KeyPressWire(Display* display, XEvent* event, xEvent* wire) {
  Bool queued = hooks.previousKeyPress(display, event, wire);
  if (queued) RecordKey(event);
  return queued;
}
Bool KeyReleaseWire(Display* display, XEvent* event, xEvent* wire) {
  Bool queued = hooks.previousKeyRelease(display, event, wire);
  if (queued) RecordKey(event);
  return queued;
}

// The raw-motion reader: a connection of its own, blocked in XNextEvent between events.
void RawMotionReader() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int opcode = 0, firstEvent = 0, firstError = 0;
  int major = 2, minor = 2;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
      XIQueryVersion(display, &major, &minor) != Success) {
    XCloseDisplay(display);
    return;  // no XInput2: relative movement stays 0
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawMotion);
  XIEventMask mask;
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof bits;
  mask.mask = bits;
  XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
  XFlush(display);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != opcode ||
        !XGetEventData(display, cookie)) {
      continue;
    }
    if (cookie->evtype == XI_RawMotion) {
      const XIRawEvent* raw = static_cast<const XIRawEvent*>(cookie->data);
      double dx = 0, dy = 0;
      const double* value = raw->raw_values;
      for (int axis = 0; axis < raw->valuators.mask_len * 8 && axis < 2; ++axis) {
        if (!XIMaskIsSet(raw->valuators.mask, axis)) continue;
        (axis == 0 ? dx : dy) = *value++;
      }
      const int ix = static_cast<int>(std::lround(dx));
      const int iy = static_cast<int>(std::lround(dy));
      if ((ix != 0 || iy != 0) && hooks.mouseSeen.load(std::memory_order_relaxed) != 0) {
        OnMouseRawMotion(ix, iy);
      }
    }
    XFreeEventData(display, cookie);
  }
}

}  // namespace

void InstallWindowHooks() {
  Display* display = glXGetCurrentDisplay();
  if (display == nullptr) return;
  hooks.display = display;
  hooks.wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
  hooks.wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  hooks.pauseKeycode = XKeysymToKeycode(display, XK_Pause);
  hooks.breakKeycode = XKeysymToKeycode(display, XK_Break);
  if (hooks.breakKeycode == hooks.pauseKeycode) hooks.breakKeycode = 0;
  programWindowXid.store(static_cast<unsigned long>(glXGetCurrentDrawable()),
                         std::memory_order_release);
  XLockDisplay(display);
  hooks.previousClientMessage = XESetWireToEvent(display, ClientMessage, ClientMessageWire);
  hooks.previousKeyPress = XESetWireToEvent(display, KeyPress, KeyPressWire);
  hooks.previousKeyRelease = XESetWireToEvent(display, KeyRelease, KeyReleaseWire);
  XUnlockDisplay(display);
  // Typematic repeat as a PC keyboard shows it: repeated presses, one release at the end.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
  StartThread(RawMotionReader);
}

void TakeWindowKeyHooks() {
  uint32_t read = hooks.rawRead.load(std::memory_order_relaxed);
  const uint32_t write = hooks.rawWrite.load(std::memory_order_acquire);
  while (read != write) {
    const RawKey raw = hooks.rawKeys[read % kRawKeyRing];
    ++read;
    hooks.rawRead.store(read, std::memory_order_release);
    if (raw.press) {
      hooks.pressedAs = raw.control ? KeyBreak : KeyPause;
      WindowKeyHook(hooks.pressedAs, 1);
    } else {
      WindowKeyHook(hooks.pressedAs != 0 ? hooks.pressedAs : (raw.control ? KeyBreak : KeyPause),
                    0);
      hooks.pressedAs = 0;
    }
  }
}

void NoteMouseOverWindow() {
  hooks.mouseSeen.store(1, std::memory_order_relaxed);
}

}  // namespace runtime
