// The ARGB floor: one line of large italic text glides 5 px every 50 ms in a 32-bit window with
// an alpha channel, drawn anti-aliased with Xft on a transparent background; each step clears
// the old box and draws the new one. The window's input shape is set once (it takes no pointer),
// so that the window manager and the compositing manager hear of no shape change while it glides.
//
//   argb_floor [--input-every-step]
//
// --input-every-step sets the input shape to the text's box at every step instead: the same
// picture, with the shape change that makes a compositing manager work on the window again.
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstring>

namespace {
long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}
}  // namespace

int main(int argc, char** argv) {
  bool inputEveryStep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--input-every-step") == 0) {
      inputEveryStep = true;
    } else {
      std::fprintf(stderr, "usage: argb_floor [--input-every-step]\n");
      return 2;
    }
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "argb_floor: cannot open the display\n");
    return 1;
  }
  int shapeEvent = 0, shapeError = 0;
  if (!XShapeQueryExtension(dpy, &shapeEvent, &shapeError)) {
    std::fprintf(stderr, "argb_floor: no SHAPE extension\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  XVisualInfo vinfo;
  if (!XMatchVisualInfo(dpy, screen, 32, TrueColor, &vinfo)) {
    std::fprintf(stderr, "argb_floor: no 32-bit visual\n");
    return 1;
  }
  const unsigned w = 410, h = 215;
  const Window root = RootWindow(dpy, screen);
  XSetWindowAttributes attrs;
  attrs.colormap = XCreateColormap(dpy, root, vinfo.visual, AllocNone);
  // Pixel 0 of a 32-bit visual is fully transparent: the server clears to it.
  attrs.background_pixel = 0;
  attrs.border_pixel = 0;
  attrs.event_mask = ExposureMask | StructureNotifyMask;
  const Window win =
      XCreateWindow(dpy, root, (DisplayWidth(dpy, screen) - w) / 2,
                    (DisplayHeight(dpy, screen) - h) / 2, w, h, 0, vinfo.depth, InputOutput,
                    vinfo.visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attrs);
  XStoreName(dpy, win, inputEveryStep ? "argb_floor --input-every-step" : "argb_floor");
  Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDelete, 1);
  // The constant input shape: empty, the pointer passes through the whole window.
  XShapeCombineRectangles(dpy, win, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

  XftFont* font =
      XftFontOpenName(dpy, screen, "Liberation Sans:italic:pixelsize=32:antialias=true");
  if (font == nullptr) font = XftFontOpenName(dpy, screen, "sans:italic:pixelsize=32");
  if (font == nullptr) {
    std::fprintf(stderr, "argb_floor: no font\n");
    return 1;
  }
  XftDraw* draw = XftDrawCreate(dpy, win, vinfo.visual, attrs.colormap);
  XRenderColor black{0, 0, 0, 0xffff};
  XftColor color;
  XftColorAllocValue(dpy, vinfo.visual, attrs.colormap, &black, &color);

  const char* text = "Ébresztő!  Még óra van!";
  const int len = static_cast<int>(std::strlen(text));
  XGlyphInfo extents;
  XftTextExtentsUtf8(dpy, font, reinterpret_cast<const FcChar8*>(text), len, &extents);
  const int textWidth = extents.xOff;
  const int textHeight = font->ascent + font->descent;
  // The box the text paints, from its top-left corner: italic glyphs reach past their advance.
  const int margin = 4;
  const int boxLeft = -extents.x - margin;
  const int boxWidth = (extents.width > textWidth ? extents.width : textWidth) + 2 * margin;

  int x = 32, y = 80;
  auto box = [&](int bx, int by) {
    XRectangle r;
    r.x = static_cast<short>(bx + boxLeft);
    r.y = static_cast<short>(by);
    r.width = static_cast<unsigned short>(boxWidth);
    r.height = static_cast<unsigned short>(textHeight);
    return r;
  };
  auto paint = [&] {
    XftDrawStringUtf8(draw, &color, font, x, y + font->ascent,
                      reinterpret_cast<const FcChar8*>(text), len);
  };
  auto step = [&](int oldX, int oldY) {
    const XRectangle old = box(oldX, oldY);
    XClearArea(dpy, win, old.x, old.y, old.width, old.height, False);
    XRectangle now = box(x, y);
    if (inputEveryStep)
      XShapeCombineRectangles(dpy, win, ShapeInput, 0, 0, &now, 1, ShapeSet, Unsorted);
    paint();
    XFlush(dpy);
  };
  XMapWindow(dpy, win);
  XFlush(dpy);

  unsigned seed = 12345;
  long long next = NowMs() + 50;
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == Expose && e.xexpose.count == 0) {
        paint();
        XFlush(dpy);
      }
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete) return 0;
    }
    const long long now = NowMs();
    if (now >= next) {
      next += 50;
      if (next < now) next = now + 50;
      const int oldX = x, oldY = y;
      x -= 5;
      if (x + textWidth < 0) {
        x = static_cast<int>(w);
        seed = seed * 1103515245u + 12345u;
        y = static_cast<int>((seed >> 16) % static_cast<unsigned>(h - textHeight));
      }
      step(oldX, oldY);
      continue;
    }
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(next - now));
  }
}
