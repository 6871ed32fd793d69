// The moved-child floor: the same gliding line as the ARGB floor (large italic, anti-aliased with
// Xft, 5 px every 50 ms), drawn once into a pixmap that is the background of a 32-bit child
// window; each step moves the child with XMoveWindow and the X server does the rest (it copies
// the child and clears what it left to the transparent background). The top-level window's input
// shape is set once: it takes no pointer.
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

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "moved_child_floor: cannot open the display\n");
    return 1;
  }
  int shapeEvent = 0, shapeError = 0;
  if (!XShapeQueryExtension(dpy, &shapeEvent, &shapeError)) {
    std::fprintf(stderr, "moved_child_floor: no SHAPE extension\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  XVisualInfo vinfo;
  if (!XMatchVisualInfo(dpy, screen, 32, TrueColor, &vinfo)) {
    std::fprintf(stderr, "moved_child_floor: no 32-bit visual\n");
    return 1;
  }
  const unsigned w = 410, h = 215;
  const Window root = RootWindow(dpy, screen);
  XSetWindowAttributes attrs;
  attrs.colormap = XCreateColormap(dpy, root, vinfo.visual, AllocNone);
  attrs.background_pixel = 0;
  attrs.border_pixel = 0;
  attrs.event_mask = StructureNotifyMask;
  const Window win =
      XCreateWindow(dpy, root, (DisplayWidth(dpy, screen) - w) / 2,
                    (DisplayHeight(dpy, screen) - h) / 2, w, h, 0, vinfo.depth, InputOutput,
                    vinfo.visual, CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attrs);
  XStoreName(dpy, win, "moved_child_floor");
  Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDelete, 1);
  XShapeCombineRectangles(dpy, win, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);

  XftFont* font =
      XftFontOpenName(dpy, screen, "Liberation Sans:italic:pixelsize=32:antialias=true");
  if (font == nullptr) font = XftFontOpenName(dpy, screen, "sans:italic:pixelsize=32");
  if (font == nullptr) {
    std::fprintf(stderr, "moved_child_floor: no font\n");
    return 1;
  }
  const char* text = "Ébresztő!  Még óra van!";
  const int len = static_cast<int>(std::strlen(text));
  XGlyphInfo extents;
  XftTextExtentsUtf8(dpy, font, reinterpret_cast<const FcChar8*>(text), len, &extents);
  const int textWidth = extents.xOff;
  const int textHeight = font->ascent + font->descent;
  const int margin = 4;
  const int originX = extents.x + margin;  // where the pen starts inside the child
  const unsigned childWidth =
      static_cast<unsigned>((extents.width > textWidth ? extents.width : textWidth) + 2 * margin);
  const unsigned childHeight = static_cast<unsigned>(textHeight);

  // The text's picture, drawn once on a transparent pixmap.
  const Pixmap picture = XCreatePixmap(dpy, win, childWidth, childHeight, vinfo.depth);
  {
    XGCValues values;
    values.foreground = 0;
    const GC gc = XCreateGC(dpy, picture, GCForeground, &values);
    XFillRectangle(dpy, picture, gc, 0, 0, childWidth, childHeight);
    XFreeGC(dpy, gc);
    XftDraw* draw = XftDrawCreate(dpy, picture, vinfo.visual, attrs.colormap);
    XRenderColor black{0, 0, 0, 0xffff};
    XftColor color;
    XftColorAllocValue(dpy, vinfo.visual, attrs.colormap, &black, &color);
    XftDrawStringUtf8(draw, &color, font, originX, font->ascent,
                      reinterpret_cast<const FcChar8*>(text), len);
    XftDrawDestroy(draw);
  }
  XSetWindowAttributes childAttrs;
  childAttrs.background_pixmap = picture;
  childAttrs.border_pixel = 0;
  childAttrs.colormap = attrs.colormap;
  int x = 32, y = 80;
  const Window child =
      XCreateWindow(dpy, win, x - originX, y, childWidth, childHeight, 0, vinfo.depth, InputOutput,
                    vinfo.visual, CWBackPixmap | CWBorderPixel | CWColormap, &childAttrs);
  XMapWindow(dpy, child);
  XMapWindow(dpy, win);
  XFlush(dpy);

  unsigned seed = 12345;
  long long next = NowMs() + 50;
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete) return 0;
    }
    const long long now = NowMs();
    if (now >= next) {
      next += 50;
      if (next < now) next = now + 50;
      x -= 5;
      if (x + textWidth < 0) {
        x = static_cast<int>(w);
        seed = seed * 1103515245u + 12345u;
        y = static_cast<int>((seed >> 16) % static_cast<unsigned>(h - textHeight));
      }
      XMoveWindow(dpy, child, x - originX, y);
      XFlush(dpy);
      continue;
    }
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(next - now));
  }
}
