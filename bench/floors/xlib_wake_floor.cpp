// The bare Xlib wake-up floor: a window of the floors' size, mapped once, and a loop that wakes
// every 50 ms and draws nothing: the least a process waking at the glide's rate can cost.
#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>

#include <cstdio>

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
    std::fprintf(stderr, "xlib_wake_floor: cannot open the display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  const unsigned w = 410, h = 215;
  const Window win =
      XCreateSimpleWindow(dpy, RootWindow(dpy, screen), (DisplayWidth(dpy, screen) - w) / 2,
                          (DisplayHeight(dpy, screen) - h) / 2, w, h, 0, BlackPixel(dpy, screen),
                          WhitePixel(dpy, screen));
  XStoreName(dpy, win, "xlib_wake_floor");
  XSelectInput(dpy, win, StructureNotifyMask);
  Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDelete, 1);
  XMapWindow(dpy, win);
  XFlush(dpy);
  long long next = NowMs() + 50;
  unsigned long ticks = 0;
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
      ++ticks;
      continue;
    }
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(next - now));
  }
}
