// Lock-key toggle states from the X server, on a display connection of our own.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <mutex>

#include "platform/platform.h"

namespace runtime {

namespace {

// The connection is opened on first use and kept; callers on different threads (start-up,
// the frame thread) take turns through the lock, so Xlib sees one caller at a time.
struct LockKeyState {
  std::mutex lock;             // serialises use of the connection
  bool tried = false;          // the connection was attempted (never retried)
  Display* display = nullptr;  // our own connection, or null without a display
  Atom scrollLockName = None;  // the "Scroll Lock" indicator's name
};
LockKeyState lockKeys;

}  // namespace

bool LockKeyToggled(int which) {
  std::lock_guard<std::mutex> guard(lockKeys.lock);
  if (!lockKeys.tried) {
    lockKeys.tried = true;
    lockKeys.display = XOpenDisplay(nullptr);
    if (lockKeys.display != nullptr) {
      lockKeys.scrollLockName = XInternAtom(lockKeys.display, "Scroll Lock", False);
    }
  }
  if (lockKeys.display == nullptr) return false;
  if (which == 2) {
    Bool on = False;
    if (!XkbGetNamedIndicator(lockKeys.display, lockKeys.scrollLockName, nullptr, &on, nullptr,
                              nullptr)) {
      return false;
    }
    return on != False;
  }
  unsigned int bits = 0;
  if (XkbGetIndicatorState(lockKeys.display, XkbUseCoreKbd, &bits) != Success) return false;
  if (which == 0) return (bits & 2u) != 0;  // Num Lock
  if (which == 1) return (bits & 1u) != 0;  // Caps Lock
  return false;
}

}  // namespace runtime
