// The Xlib floor: one line of large text glides 5 px every 50 ms in a window whose shape is
// recomputed from the drawn text at every step (a 1-bit mask handed to the SHAPE extension).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstring>

namespace {
// Milliseconds on the monotonic clock, which wall-clock changes do not move.
long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}
}  // namespace

int main() {
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "xlib_floor: cannot open the display\n");
    return 1;
  }
  int shapeEvent = 0, shapeError = 0;
  if (!XShapeQueryExtension(dpy, &shapeEvent, &shapeError)) {
    std::fprintf(stderr, "xlib_floor: no SHAPE extension\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  const unsigned w = 410, h = 215;
  const Window root = RootWindow(dpy, screen);
  const Window win = XCreateSimpleWindow(dpy, root, (DisplayWidth(dpy, screen) - w) / 2,
                                         (DisplayHeight(dpy, screen) - h) / 2, w, h, 0,
                                         BlackPixel(dpy, screen), WhitePixel(dpy, screen));
  XStoreName(dpy, win, "xlib_floor");
  XSelectInput(dpy, win, ExposureMask | StructureNotifyMask);
  Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDelete, 1);

  // Tried in order, from a 32-pixel oblique Helvetica down to "fixed"; the first that loads is
  // used.
  const char* patterns[] = {"-*-helvetica-medium-o-normal--32-*-*-*-p-*-iso8859-1",
                            "-*-*-medium-o-normal--32-*-*-*-p-*-iso8859-1", "-*-*-*-*-*--32-*",
                            "fixed"};
  XFontStruct* font = nullptr;
  for (const char* p : patterns)
    if ((font = XLoadQueryFont(dpy, p)) != nullptr) break;
  if (font == nullptr) {
    std::fprintf(stderr, "xlib_floor: no font\n");
    return 1;
  }
  const char* text = "Ebreszto!  Meg ora van!";
  const int len = static_cast<int>(std::strlen(text));
  const int textWidth = XTextWidth(font, text, len);
  const int textHeight = font->ascent + font->descent;

  const Pixmap mask = XCreatePixmap(dpy, win, w, h, 1);
  XGCValues values;
  values.font = font->fid;
  // Two GCs, because a GC serves drawables of its own depth only: one for the 1-bit mask, one for
  // the window.
  const GC maskGc = XCreateGC(dpy, mask, GCFont, &values);
  const GC gc = XCreateGC(dpy, win, GCFont, &values);
  XSetForeground(dpy, gc, BlackPixel(dpy, screen));

  int x = 32, y = 80;
  // After ShapeSet, only the mask pixels set to 1, the text's, remain in the window's bounding
  // shape; the window is then cleared white and the text drawn black on the same spots.
  auto draw = [&] {
    XSetForeground(dpy, maskGc, 0);
    XFillRectangle(dpy, mask, maskGc, 0, 0, w, h);
    XSetForeground(dpy, maskGc, 1);
    XDrawString(dpy, mask, maskGc, x, y + font->ascent, text, len);
    XShapeCombineMask(dpy, win, ShapeBounding, 0, 0, mask, ShapeSet);
    XClearWindow(dpy, win);
    XDrawString(dpy, win, gc, x, y + font->ascent, text, len);
    XFlush(dpy);
  };
  draw();
  XMapWindow(dpy, win);
  XFlush(dpy);

  unsigned seed = 12345;
  long long next = NowMs() + 50;
  for (;;) {
    // Events Xlib has already read are handled first, since poll sees only what is still on the
    // socket.
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      // Redraws once per series of exposures, on its last event.
      if (e.type == Expose && e.xexpose.count == 0) draw();
      if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete) return 0;
    }
    const long long now = NowMs();
    if (now >= next) {
      next += 50;
      // After a stall the schedule restarts from now: with next at 1000 and now at 1120, next
      // becomes 1050, still behind, so it is set to 1170.
      if (next < now) next = now + 50;
      x -= 5;
      if (x + textWidth < 0) {
        x = static_cast<int>(w);
        // A fixed seed gives each run the same rows; y stays below h - textHeight, so the whole
        // line fits the window's height.
        seed = seed * 1103515245u + 12345u;
        y = static_cast<int>((seed >> 16) % static_cast<unsigned>(h - textHeight));
      }
      draw();
      continue;
    }
    // Sleeps until the next step is due or the server sends something.
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(next - now));
  }
}
