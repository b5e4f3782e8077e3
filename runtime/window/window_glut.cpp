// The freeglut window: creation, callbacks, and drawing the newest frame of the ring.
#include <GL/freeglut.h>
#define KeyCode XKeyCode
#include <X11/Xlib.h>
#undef KeyCode

#include "display/display.h"
#include "display/input.h"
#include "ground/ground.h"
#include "platform/platform.h"
#include "window/window_internal.h"

namespace runtime {

namespace {

// Display-thread state of the window (only the display thread touches it).
struct GlutWindow {
  int windowId = 0;              // freeglut's id of our window
  int32_t lastFrameWidth = 640;  // size of the frame shown last
  int32_t lastFrameHeight = 400;
  float frameAspect = 1.6f;          // width / height of the frame being shown
  float requestedAspect = 1.6f;      // aspect of the last window size asked for
  int32_t fullScreenAspectMode = 0;  // 2: keep the frame's aspect in full screen (letterbox)
  int32_t fullScreenWidth = 0;       // drawing area of the texture path
  int32_t fullScreenHeight = 0;
  int32_t savedWidth = 640;  // window size before entering full screen
  int32_t savedHeight = 400;
};
GlutWindow glut;

// Letterbox rectangle inside the drawing area (rows y0..y0+h, columns x0..x0+w).
struct Letterbox {
  bool bars = false;
  int32_t x0 = 0, y0 = 0, w = 0, h = 0;
};

void StoreMouseMapping(int32_t offsetX, int32_t offsetY, float scaleX, float scaleY, int32_t maxX,
                       int32_t maxY) {
  mouseOffsetX.store(offsetX, std::memory_order_relaxed);
  mouseOffsetY.store(offsetY, std::memory_order_relaxed);
  mouseScaleX.store(scaleX, std::memory_order_relaxed);
  mouseScaleY.store(scaleY, std::memory_order_relaxed);
  mouseMaxX.store(maxX, std::memory_order_relaxed);
  mouseMaxY.store(maxY, std::memory_order_relaxed);
}

// The letterbox of a frame in an area, and the mouse mapping that goes with it.
Letterbox ComputeLetterbox(const FrameSlot& frame, int32_t areaWidth, int32_t areaHeight) {
  Letterbox box;
  box.w = areaWidth;
  box.h = areaHeight;
  int32_t offsetX = 0, offsetY = 0;
  float scaleX = static_cast<float>(frame.slotWidth) / areaWidth;
  float scaleY = static_cast<float>(frame.slotHeight) / areaHeight;
  int32_t maxX = areaWidth - 1, maxY = areaHeight - 1;
  const float areaAspect = static_cast<float>(areaWidth) / areaHeight;
  const float frameAspectNow = static_cast<float>(frame.slotWidth) / frame.slotHeight;
  if (areaAspect != frameAspectNow) {
    box.bars = true;
    if (areaAspect <= frameAspectNow) {
      box.h = static_cast<int32_t>(areaWidth / frameAspectNow);
      box.y0 = areaHeight / 2 - box.h / 2;
      offsetY = -box.y0;
      scaleY = static_cast<float>(frame.slotHeight) / box.h;
      maxY = box.h - 1;
    } else {
      box.w = static_cast<int32_t>(frameAspectNow * areaHeight);
      box.x0 = areaWidth / 2 - box.w / 2;
      offsetX = -box.x0;
      scaleX = static_cast<float>(frame.slotWidth) / box.w;
      maxX = box.w - 1;
    }
  }
  StoreMouseMapping(offsetX, offsetY, scaleX, scaleY, maxX, maxY);
  return box;
}

// Projection for the texture path and the bars: area pixels, y growing downward.
void AreaProjection(int32_t areaWidth, int32_t areaHeight) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(0, areaWidth, 0, areaHeight);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(1, -1, 1);
  glTranslatef(0, -static_cast<float>(areaHeight), 0);
}

void DrawDirect(const FrameSlot& frame) {
  const int32_t w = windowWidth.load(std::memory_order_relaxed);
  const int32_t h = windowHeight.load(std::memory_order_relaxed);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glRasterPos2f(0, 0);
  glPixelZoom(1, -1);
  glDrawPixels(frame.slotWidth, frame.slotHeight, GL_BGRA, GL_UNSIGNED_BYTE, frame.slotPixels);
  StoreMouseMapping(0, 0, 1.0f, 1.0f, frame.slotWidth - 1, frame.slotHeight - 1);
}

void DrawTexture(const FrameSlot& frame, const Letterbox& box, bool letterbox) {
  const bool windowed = fullScreenMode.load(std::memory_order_relaxed) == 0;
  glBindTexture(GL_TEXTURE_2D, 4294967295u);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, frame.slotWidth, frame.slotHeight, 0, GL_BGRA,
               GL_UNSIGNED_BYTE, frame.slotPixels);
  if (windowed) {
    glut.fullScreenWidth = windowWidth.load(std::memory_order_relaxed);
    glut.fullScreenHeight = windowHeight.load(std::memory_order_relaxed);
  }
  const int32_t areaWidth = glut.fullScreenWidth;
  const int32_t areaHeight = glut.fullScreenHeight;
  AreaProjection(areaWidth, areaHeight);
  glViewport(0, 0, areaWidth, areaHeight);
  glEnable(GL_TEXTURE_2D);
  const bool smooth = windowed ? scaleMode.load(std::memory_order_relaxed) == 2
                               : fullScreenSmooth.load(std::memory_order_relaxed) != 0;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  int32_t x0 = 0, y0 = 0, x1 = areaWidth, y1 = areaHeight;
  if (letterbox && box.bars) {
    x0 = box.x0;
    y0 = box.y0;
    x1 = box.x0 + box.w;
    y1 = box.y0 + box.h;
  } else if (!letterbox) {
    StoreMouseMapping(0, 0, static_cast<float>(frame.slotWidth) / areaWidth,
                      static_cast<float>(frame.slotHeight) / areaHeight, areaWidth - 1,
                      areaHeight - 1);
  }
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2i(x0, y0);
  glTexCoord2f(1, 0);
  glVertex2i(x1, y0);
  glTexCoord2f(1, 1);
  glVertex2i(x1, y1);
  glTexCoord2f(0, 1);
  glVertex2i(x0, y1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

void DrawLetterboxBars(const Letterbox& box) {
  const int32_t areaWidth = glut.fullScreenWidth;
  const int32_t areaHeight = glut.fullScreenHeight;
  AreaProjection(areaWidth, areaHeight);
  glColor3f(0, 0, 0);
  glBegin(GL_QUADS);
  if (box.y0 > 0 || box.h < areaHeight) {
    glVertex2i(0, 0);
    glVertex2i(areaWidth, 0);
    glVertex2i(areaWidth, box.y0);
    glVertex2i(0, box.y0);
    glVertex2i(0, box.y0 + box.h);
    glVertex2i(areaWidth, box.y0 + box.h);
    glVertex2i(areaWidth, areaHeight);
    glVertex2i(0, areaHeight);
  } else {
    glVertex2i(0, 0);
    glVertex2i(box.x0, 0);
    glVertex2i(box.x0, areaHeight);
    glVertex2i(0, areaHeight);
    glVertex2i(box.x0 + box.w, 0);
    glVertex2i(areaWidth, 0);
    glVertex2i(areaWidth, areaHeight);
    glVertex2i(box.x0 + box.w, areaHeight);
  }
  glEnd();
  glColor3f(1, 1, 1);
}

// Window sizing while windowed. Returns true when the presentation must stop here (a new
// window size was asked for and the reshape is awaited).
bool FollowFrameSize(const FrameSlot& frame) {
  const int32_t w = frame.slotWidth, h = frame.slotHeight;
  glut.frameAspect = static_cast<float>(w) / h;
  const bool sizeChanged = w != glut.lastFrameWidth || h != glut.lastFrameHeight;
  glut.lastFrameWidth = w;
  glut.lastFrameHeight = h;
  const int32_t ww = windowWidth.load(std::memory_order_relaxed);
  const int32_t wh = windowHeight.load(std::memory_order_relaxed);
  const float windowAspect = static_cast<float>(ww) / wh;
  if (scaleMode.load(std::memory_order_relaxed) == 0 || windowAspect == glut.requestedAspect ||
      windowAspect == glut.frameAspect) {
    if ((ww != w || wh != h) &&
        (resizeLocked.load(std::memory_order_relaxed) != 0 || sizeChanged)) {
      glutReshapeWindow(w, h);
      glutPostRedisplay();
      reshapePending.store(1, std::memory_order_relaxed);
      return true;
    }
    return false;
  }
  // Scaling is on and the user gave the window another shape: keep the frame's aspect,
  // following the dimension the user changed.
  const FrameSize size = WindowSizeKeepingAspect(
      glut.frameAspect, ww, wh, previousWindowWidth.load(std::memory_order_relaxed),
      previousWindowHeight.load(std::memory_order_relaxed));
  const int32_t nw = size.width, nh = size.height;
  glut.requestedAspect = static_cast<float>(nw) / nh;
  reshapePending.store(1, std::memory_order_relaxed);
  glutReshapeWindow(nw, nh);
  glutPostRedisplay();
  return false;
}

void RegisterWindowCallbacks();

// Full-screen switches. Returns true when the presentation ends here.
bool ChangeFullScreen(int32_t request) {
  if (request == 0) {
    if (fullScreenMode.load(std::memory_order_relaxed) != 0) {
      glutLeaveFullScreen();
      glutReshapeWindow(glut.savedWidth, glut.savedHeight);
    }
    RegisterWindowCallbacks();
    fullScreenMode.store(0, std::memory_order_relaxed);
    fullScreenRequest.store(-1, std::memory_order_release);
    forceRedraw.store(1, std::memory_order_relaxed);
    return true;
  }
  // The window covers the screen at the screen's own resolution (the video mode is not
  // changed), so the drawing area is the screen size.
  const int32_t sw = glutGet(GLUT_SCREEN_WIDTH);
  const int32_t sh = glutGet(GLUT_SCREEN_HEIGHT);
  if (sw <= 0 || sh <= 0) {
    fullScreenMode.store(0, std::memory_order_relaxed);
    fullScreenRequest.store(-1, std::memory_order_release);
    return false;
  }
  if (fullScreenMode.load(std::memory_order_relaxed) == 0) {
    glut.savedWidth = windowWidth.load(std::memory_order_relaxed);
    glut.savedHeight = windowHeight.load(std::memory_order_relaxed);
  }
  glutFullScreen();
  // Without a window manager freeglut only resizes the window; place it on the screen's
  // origin as a full-screen window manager would.
  glutPositionWindow(0, 0);
  glutReshapeWindow(sw, sh);
  glut.fullScreenWidth = sw;
  glut.fullScreenHeight = sh;
  glut.fullScreenAspectMode = request;
  RegisterWindowCallbacks();
  fullScreenMode.store(request, std::memory_order_relaxed);
  fullScreenRequest.store(-1, std::memory_order_release);
  return true;
}

void PresentFrame() {
  TakeWindowKeyHooks();
  if (oldestSlot.load(std::memory_order_acquire) == 0) return;
  const int32_t newest = MarkOlderFramesSeen();
  FrameSlot& frame = frameRing[newest];
  const int32_t request = fullScreenRequest.load(std::memory_order_acquire);
  if (frame.slotDrawn.load(std::memory_order_relaxed) != 0 && request == -1 &&
      forceRedraw.load(std::memory_order_relaxed) == 0) {
    return;
  }
  forceRedraw.store(0, std::memory_order_relaxed);
  if (fullScreenMode.load(std::memory_order_relaxed) == 0 && request == -1) {
    if (FollowFrameSize(frame)) return;
  }
  if (reshapePending.load(std::memory_order_relaxed) == 0 && request != -1) {
    if (ChangeFullScreen(request)) return;
  }
  frame.slotDrawn.store(1, std::memory_order_release);
  const int32_t order = layerOrder.load(std::memory_order_relaxed);
  const bool letterbox =
      glut.fullScreenAspectMode == 2 && fullScreenMode.load(std::memory_order_relaxed) != 0;
  const bool direct = !letterbox && scaleMode.load(std::memory_order_relaxed) == 0 &&
                      fullScreenMode.load(std::memory_order_relaxed) == 0;
  Letterbox box;
  for (int pass = 1; pass <= 4; ++pass) {
    if (letterbox) box = ComputeLetterbox(frame, glut.fullScreenWidth, glut.fullScreenHeight);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    if (pass == 1) glClear(GL_COLOR_BUFFER_BIT);
    if ((pass == 1 && order == 2) || (pass == 3 && order == 1)) {
      glClear(GL_DEPTH_BUFFER_BIT);
      if (pass == 3) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      if (direct) {
        DrawDirect(frame);
      } else {
        DrawTexture(frame, box, letterbox);
      }
    }
    if (pass == 4 && letterbox && box.bars) DrawLetterboxBars(box);
  }
  MarkOlderFramesSeen();
  // While the Pause key holds the program the window keeps its last picture.
  if ((pauseFlag.load(std::memory_order_relaxed) & 1) == 0) glutSwapBuffers();
}

void RedisplayTick(int /*value*/) {
  char title[1024];
  if (TakeWindowTitle(title, sizeof title)) glutSetWindowTitle(title);
  TakeWindowKeyHooks();
  glutPostRedisplay();
  glutTimerFunc(8, RedisplayTick, 0);
}

void Reshape(int w, int h) {
  glViewport(0, 0, w, h);
  WindowReshaped(w, h);
}

void Keyboard(unsigned char key, int, int) {
  TakeWindowKeyHooks();
  OnKeyboard(key, glutGetModifiers());
}
void KeyboardUp(unsigned char key, int, int) {
  TakeWindowKeyHooks();
  OnKeyboardUp(key, glutGetModifiers());
}
void Special(int key, int, int) {
  TakeWindowKeyHooks();
  OnSpecial(key, glutGetModifiers());
}
void SpecialUp(int key, int, int) {
  TakeWindowKeyHooks();
  OnSpecialUp(key, glutGetModifiers());
}
void MouseButton(int button, int state, int x, int y) {
  NoteMouseOverWindow();
  OnMouseButton(button, state, x, y);
}
void MouseMotion(int x, int y) {
  NoteMouseOverWindow();
  OnMouseMotion(x, y);
}
void MouseWheel(int wheel, int direction, int x, int y) {
  OnMouseWheel(wheel, direction, x, y);
}

void RegisterWindowCallbacks() {
  glutDisplayFunc(PresentFrame);
  glutKeyboardFunc(Keyboard);
  glutKeyboardUpFunc(KeyboardUp);
  glutSpecialFunc(Special);
  glutSpecialUpFunc(SpecialUp);
  glutMouseFunc(MouseButton);
  glutMotionFunc(MouseMotion);
  glutPassiveMotionFunc(MouseMotion);
  glutReshapeFunc(Reshape);
  glutMouseWheelFunc(MouseWheel);
}

}  // namespace

int32_t GlutWindowId() {
  return glut.windowId;
}

void GlutWindowRun(int argc, char** argv) {
  // The message box and the raw-motion reader use Xlib from other threads.
  XInitThreads();
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_DEPTH);
  glutInitWindowSize(1024, 552);
  // Centred on the screen: without a window manager freeglut's default position (-1, -1)
  // would put the window's first row and column off screen.
  const int screenWidth = glutGet(GLUT_SCREEN_WIDTH), screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
  glutInitWindowPosition(screenWidth > 1024 ? (screenWidth - 1024) / 2 : 0,
                         screenHeight > 552 ? (screenHeight - 552) / 2 : 0);
  char title[1024];
  TakeWindowTitle(title, sizeof title);
  glut.windowId = glutCreateWindow(title);
  InstallWindowHooks();
  windowCreated.store(1, std::memory_order_release);
  RegisterWindowCallbacks();
  glutTimerFunc(8, RedisplayTick, 0);
  glutMainLoop();
}

}  // namespace runtime
