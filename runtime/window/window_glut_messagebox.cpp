// The X11 message box of the real window: a small modal Xlib box with Yes/No or OK buttons.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "display/display.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "window/window_internal.h"

namespace runtime {

namespace {

// One box at a time, whichever threads ask.
std::mutex boxLock;

// Layout sizes in pixels: kMargin surrounds all content, each button is kButtonWidth by
// kButtonHeight, and kButtonGap separates neighbouring buttons, so two buttons span 2 * (80 + 12)
// - 12 = 172 pixels.
constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 12;

// One clickable button: the label drawn on it, the answer RunBox returns when it is chosen, and
// its top-left corner, which OpenBox fills in after the box size is known.
struct Button {
  const char* label;
  int answer;
  int x, y;
};

// State of one open box, filled by OpenBox, read by Draw and RunBox, and released by CloseBox;
// display is a connection opened for the box alone, so RunBox sees only the box's events.
struct Box {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  XFontStruct* font = nullptr;
  std::string caption;
  std::vector<std::string> lines;
  std::vector<Button> buttons;
  int focus = 0;     // index of the focused button
  int pressed = -1;  // button under a mouse press of button 1
  int width = 0, height = 0;
  unsigned long black = 0, white = 0, grey = 0;
};

// Splits at '\n' and drops '\r'. A trailing newline adds no empty row, and null or empty text
// yields one empty row, so the layout always has at least one line: "a\n\nb" gives {"a", "", "b"},
// and "" gives {""}.
std::vector<std::string> SplitLines(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += *p;
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

int TextWidth(const Box& box, const std::string& s) {
  return XTextWidth(box.font, s.c_str(), static_cast<int>(s.size()));
}

// Two pixels of spacing are added to the font's height; OpenBox sizes the box with this same
// value, so Draw's rows land where the layout expects.
int LineHeight(const Box& box) {
  return box.font->ascent + box.font->descent + 2;
}

// Repaints the whole box on each call. Its vertical steps (caption, separator, text rows) mirror
// the buttonsY sum in OpenBox, so changing one means changing the other.
void Draw(Box& box) {
  Display* d = box.display;
  XSetForeground(d, box.gc, box.grey);
  XFillRectangle(d, box.window, box.gc, 0, 0, box.width, box.height);
  XSetForeground(d, box.gc, box.black);
  const int lh = LineHeight(box);
  int y = kMargin + box.font->ascent;
  // The caption inside the box too: without a window manager there is no title bar.
  XDrawString(d, box.window, box.gc, kMargin, y, box.caption.c_str(),
              static_cast<int>(box.caption.size()));
  // Drawing the caption a second time one pixel to the right makes it appear bold.
  XDrawString(d, box.window, box.gc, kMargin + 1, y, box.caption.c_str(),
              static_cast<int>(box.caption.size()));
  // The separator sits half a line plus two pixels below the caption's baseline, and the first
  // text row starts one line below it.
  y += lh / 2 + 2;
  XDrawLine(d, box.window, box.gc, kMargin, y, box.width - kMargin, y);
  y += lh;
  for (const std::string& line : box.lines) {
    XDrawString(d, box.window, box.gc, kMargin, y, line.c_str(), static_cast<int>(line.size()));
    y += lh;
  }
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const Button& b = box.buttons[i];
    XSetForeground(d, box.gc, box.white);
    XFillRectangle(d, box.window, box.gc, b.x, b.y, kButtonWidth, kButtonHeight);
    XSetForeground(d, box.gc, box.black);
    XDrawRectangle(d, box.window, box.gc, b.x, b.y, kButtonWidth - 1, kButtonHeight - 1);
    // The focused button gets a second rectangle inset by two pixels.
    if (static_cast<int>(i) == box.focus) {
      XDrawRectangle(d, box.window, box.gc, b.x + 2, b.y + 2, kButtonWidth - 5, kButtonHeight - 5);
    }
    const int tw = TextWidth(box, b.label);
    // Centres the label: with tw = 16, it starts (80 - 16) / 2 = 32 pixels in, and the baseline is
    // placed so the ascent-to-descent span sits in the middle of the 26-pixel height.
    XDrawString(d, box.window, box.gc, b.x + (kButtonWidth - tw) / 2,
                b.y + (kButtonHeight + box.font->ascent - box.font->descent) / 2, b.label,
                static_cast<int>(std::strlen(b.label)));
  }
  // Sends the drawing requests to the server at once rather than leaving them queued.
  XFlush(d);
}

// Button rectangles are half-open. The function returns the index of the button containing (x, y),
// or -1 for none; press and release both call it, so a click counts only when both land on the
// same button.
int ButtonAt(const Box& box, int x, int y) {
  for (size_t i = 0; i < box.buttons.size(); ++i) {
    const Button& b = box.buttons[i];
    if (x >= b.x && x < b.x + kButtonWidth && y >= b.y && y < b.y + kButtonHeight) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Builds and maps the box; false when it cannot be shown.
bool OpenBox(Box& box, const char* text, const char* caption, uint32_t style) {
  box.display = XOpenDisplay(nullptr);
  if (box.display == nullptr) return false;
  Display* d = box.display;
  // On failure, the connection is closed and false is returned, and the caller falls back to
  // standard error.
  box.font = XLoadQueryFont(d, "fixed");
  if (box.font == nullptr) {
    XCloseDisplay(d);
    box.display = nullptr;
    return false;
  }
  const int screen = DefaultScreen(d);
  box.black = BlackPixel(d, screen);
  box.white = WhitePixel(d, screen);
  XColor grey, exact;
  // If "gray85" cannot be allocated, the background falls back to white.
  box.grey = XAllocNamedColor(d, DefaultColormap(d, screen), "gray85", &grey, &exact) ? grey.pixel
                                                                                      : box.white;
  box.caption = caption != nullptr ? caption : "";
  box.lines = SplitLines(text);
  // Only the low four bits of style pick the buttons; any value other than MessageBoxYesNo gets a
  // single OK button.
  if ((style & 0xF) == MessageBoxYesNo) {
    box.buttons = {{"Yes", MessageBoxAnswerYes, 0, 0}, {"No", MessageBoxAnswerNo, 0, 0}};
  } else {
    box.buttons = {{"OK", MessageBoxAnswerOk, 0, 0}};
  }
  const int buttonsWidth =
      static_cast<int>(box.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  int textWidth = TextWidth(box, box.caption);
  for (const std::string& line : box.lines) textWidth = std::max(textWidth, TextWidth(box, line));
  // The width is the wider of text and buttons plus both margins, and never less than 240: a
  // 300-pixel line gives 332.
  box.width = std::max(std::max(textWidth, buttonsWidth) + 2 * kMargin, 240);
  const int lh = LineHeight(box);
  // The buttons start below the caption row, the separator (half a line plus 2), every text row,
  // and one blank row.
  const int buttonsY = kMargin + lh + lh / 2 + 2 + static_cast<int>(box.lines.size()) * lh + lh;
  box.height = buttonsY + kButtonHeight + kMargin;
  // Buttons are centred horizontally: in a 240-wide box, two buttons start at x = 34 and x = 126.
  int x = (box.width - buttonsWidth) / 2;
  for (Button& b : box.buttons) {
    b.x = x;
    b.y = buttonsY;
    x += kButtonWidth + kButtonGap;
  }
  // The box is centred on the screen, clamped to 0 when it is larger than the screen.
  const int sw = DisplayWidth(d, screen), sh = DisplayHeight(d, screen);
  box.window = XCreateSimpleWindow(d, RootWindow(d, screen), std::max(0, (sw - box.width) / 2),
                                   std::max(0, (sh - box.height) / 2), box.width, box.height, 1,
                                   box.black, box.grey);
  // The title is set both as the classic name and as the UTF-8 _NET_WM_NAME property.
  XStoreName(d, box.window, box.caption.c_str());
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(box.caption.c_str()),
                  static_cast<int>(box.caption.size()));
  // Asking for WM_DELETE_WINDOW makes the window manager's close button arrive as a ClientMessage,
  // which RunBox treats as the No/OK answer.
  Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(d, box.window, &deleteWindow, 1);
  Atom dialogType = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  XChangeProperty(d, box.window, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
  const unsigned long owner = programWindowXid.load(std::memory_order_acquire);
  if (owner != 0) XSetTransientForHint(d, box.window, owner);
  // Equal minimum and maximum sizes ask the window manager to keep the box at a fixed size.
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize;
  hints->min_width = hints->max_width = box.width;
  hints->min_height = hints->max_height = box.height;
  XSetWMNormalHints(d, box.window, hints);
  XFree(hints);
  // StructureNotifyMask delivers the MapNotify on which RunBox takes the keyboard focus.
  XSelectInput(d, box.window,
               ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                   StructureNotifyMask);
  box.gc = XCreateGC(d, box.window, 0, nullptr);
  XSetFont(d, box.gc, box.font->fid);
  // Nothing is drawn here; the first paint happens on the Expose event that follows mapping.
  XMapRaised(d, box.window);
  XFlush(d);
  return true;
}

// Frees whatever OpenBox created and closes the connection. Because display is reset to nullptr, a
// second call does nothing.
void CloseBox(Box& box) {
  if (box.display == nullptr) return;
  if (box.gc != nullptr) XFreeGC(box.display, box.gc);
  if (box.window != 0) XDestroyWindow(box.display, box.window);
  if (box.font != nullptr) XFreeFont(box.display, box.font);
  XCloseDisplay(box.display);
  box.display = nullptr;
}

// The box looks at the shutdown word this often while it waits for events.
constexpr int kShutdownPollMs = 16;

// Waits up to ms milliseconds for an event on the box's connection.
bool WaitForEvent(Box& box, int ms) {
  // Checking Xlib's own queue first matters because poll sees only unread socket data. After the
  // wait, XPending reads whatever arrived; a timeout or interrupted poll simply returns false.
  if (XPending(box.display) > 0) return true;
  pollfd fd{ConnectionNumber(box.display), POLLIN, 0};
  poll(&fd, 1, ms);
  return XPending(box.display) > 0;
}

// Runs the box until answered. An answer given by a key is returned only after that key's
// release has arrived (or half a second passed), so the release does not reach the program's
// window as a stray key-up.
int RunBox(Box& box) {
  Display* d = box.display;
  const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
  // This is the answer used for a close request, Escape and shutdown.
  const int noAnswer = box.buttons.back().answer;  // No, or OK for a one-button box
  int answer = 0;
  unsigned int answerKeycode = 0;
  int64_t answeredAt = 0;
  for (;;) {
    // The function returns once an answer exists and either it came from a mouse click or close
    // request (keycode 0), its key has been released, or 500 ms have passed. For example, Enter
    // pressed at 1000 ms with no release arriving returns shortly after 1500 ms, since the loop
    // wakes at least every 16 ms.
    if (answer != 0 && (answerKeycode == 0 || MillisecondClock() - answeredAt > 500)) return answer;
    // Once the shutdown has begun (the window closed, Break) the user has meant it: the box
    // goes down as if answered No, so the program ends as it does at every other wait.
    if (exitInProgress.load(std::memory_order_relaxed) != 0) return noAnswer;
    // A timeout loops back so the shutdown word is checked again.
    if (!WaitForEvent(box, kShutdownPollMs)) continue;
    XEvent event;
    XNextEvent(d, &event);
    switch (event.type) {
      case MapNotify:
        XSetInputFocus(d, box.window, RevertToParent, CurrentTime);
        break;
      case Expose:
        // Only the last Expose of a series triggers a redraw, so the box is painted once.
        if (event.xexpose.count == 0) Draw(box);
        break;
      case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow && answer == 0) {
          answer = noAnswer;
        }
        break;
      case ButtonPress:
        // Remembers which button the press started on, or -1 if none.
        if (event.xbutton.button == Button1)
          box.pressed = ButtonAt(box, event.xbutton.x, event.xbutton.y);
        break;
      case ButtonRelease:
        if (event.xbutton.button == Button1 && answer == 0 && box.pressed >= 0 &&
            ButtonAt(box, event.xbutton.x, event.xbutton.y) == box.pressed) {
          answer = box.buttons[box.pressed].answer;
        }
        box.pressed = -1;
        break;
      case KeyPress: {
        // After an answer, further presses are ignored; only the release of the answering key
        // still matters.
        if (answer != 0) break;
        const KeySym key = XLookupKeysym(&event.xkey, 0);
        // Break typed while the box has the focus ends the program, as in the main window.
        if (key == XK_Break || (key == XK_Pause && (event.xkey.state & ControlMask) != 0)) {
          RequestBreak();
          break;
        }
        // The y and n shortcuts work only in the two-button box.
        const bool yesNo = box.buttons.size() == 2;
        int given = 0;
        if (yesNo && (key == XK_y || key == XK_Y))
          given = MessageBoxAnswerYes;
        else if (yesNo && (key == XK_n || key == XK_N))
          given = MessageBoxAnswerNo;
        else if (key == XK_Escape)
          given = noAnswer;
        else if (key == XK_Return || key == XK_KP_Enter || key == XK_space)
          given = box.buttons[box.focus].answer;
        else if (key == XK_Tab || key == XK_Left || key == XK_Right || key == XK_Up ||
                 key == XK_Down || key == XK_ISO_Left_Tab) {
          const int n = static_cast<int>(box.buttons.size());
          const bool back = key == XK_Left || key == XK_Up || key == XK_ISO_Left_Tab ||
                            (key == XK_Tab && (event.xkey.state & ShiftMask));
          // Moving back adds n - 1, modulo n: with two buttons, back from 0 gives 1; with one
          // button, focus stays at 0.
          box.focus = (box.focus + (back ? n - 1 : 1)) % n;
          Draw(box);
        }
        if (given != 0) {
          answer = given;
          // The keycode is kept so that KeyRelease can recognise this key's release before RunBox
          // returns.
          answerKeycode = event.xkey.keycode;
          answeredAt = MillisecondClock();
        }
        break;
      }
      case KeyRelease:
        if (answer != 0 && event.xkey.keycode == answerKeycode) answerKeycode = 0;
        break;
      default:
        break;
    }
  }
}

}  // namespace

int GlutMessageBox(const char* text, const char* caption, uint32_t style) {
  // Concurrent callers wait here until the current box is closed.
  std::lock_guard<std::mutex> one(boxLock);
  Box box;
  if (!OpenBox(box, text, caption, style)) {
    // No display to show it on: the text still reaches the user on standard error.
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "",
                 text != nullptr ? text : "");
    // Returned after the text has been printed to standard error.
    return MessageBoxFailed;
  }
  const int answer = RunBox(box);
  // The box is closed after every answer, including the shutdown answer.
  CloseBox(box);
  return answer;
}

}  // namespace runtime
