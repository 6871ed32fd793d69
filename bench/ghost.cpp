// Looks for a ghost between two ticks: captures the screen over a window every few milliseconds
// while a red text glides in it, and counts the black pixels that are not the window's own.
//
//   ghost --window ID [--captures N] [--every MS] [--save PREFIX] [--at K -- COMMAND ARGS...]
//
// A pixel of a capture counts as a ghost pixel when it is black (each channel at most 0x20) and
// is not one of the window's standing black pixels (the fields' text, a blinking cursor): those
// are black in at least a quarter of the captures around it (200 before and 200 after). A black
// fragment between two ticks lasts a few milliseconds and stays far below that; so does a flash
// of a quarter of a second after a compositing manager starts. Ghost pixels are counted apart by
// where they lie: near the text (within 4 px of the bounding boxes of the red pixels in this
// capture and in the captures of the last 60 ms, the old and the new place) or elsewhere.
// With --at K the command is started after K captures (a compositing manager, say) and ended
// when the captures are done; the figures are given before it, in the 200 captures after it
// starts, and after those too.
// --save writes the first five captures with a ghost as PREFIX<number>.ppm (black, red, the rest
// white, the ghost pixels magenta). Prints one line of figures per phase; asserts nothing.
#include "keywatch/captureclock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace {
constexpr int kHalfWindow = 200;  // captures on each side that decide what stands
constexpr int kRecent = 12;       // captures of red that give the text's old and new place
constexpr int kNear = 4;          // pixels around the text's boxes that count as near it
constexpr int kStart = 200;       // captures after the command starts that count as its start
enum : unsigned char { kOther = 0, kBlack = 1, kRed = 2 };

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0; }
  void Add(int x, int y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  bool Near(int x, int y) const {
    return !Empty() && x >= x0 - kNear && x <= x1 + kNear && y >= y0 - kNear && y <= y1 + kNear;
  }
};

struct Capture {
  std::vector<unsigned char> cls;
  Box red;
  double ms = 0;  // when it was taken (monotonic clock)
};

struct Phase {
  long captures = 0, ghostCaptures = 0, ghostPixels = 0, nearPixels = 0, farPixels = 0;
  long maxPixels = 0, redPixels = 0;
  void Print(const char* name) const {
    std::printf(
        "ghost %-7s captures %ld  with ghost %ld  ghost pixels %ld (near the text %ld, elsewhere "
        "%ld)  most in one capture %ld  red pixels per capture %ld\n",
        name, captures, ghostCaptures, ghostPixels, nearPixels, farPixels, maxPixels,
        captures > 0 ? redPixels / captures : 0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  unsigned long window = 0;
  long total = 5000;
  int everyMs = 5;
  long at = -1;
  char** command = nullptr;
  const char* save = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
      window = std::strtoul(argv[++i], nullptr, 0);
    } else if (std::strcmp(argv[i], "--captures") == 0 && i + 1 < argc) {
      total = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--every") == 0 && i + 1 < argc) {
      everyMs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      save = argv[++i];
    } else if (std::strcmp(argv[i], "--at") == 0 && i + 1 < argc) {
      at = std::atol(argv[++i]);
    } else if (std::strcmp(argv[i], "--") == 0 && i + 1 < argc) {
      command = argv + i + 1;
      break;
    } else {
      std::fprintf(
          stderr,
          "usage: ghost --window ID [--captures N] [--every MS] [--save PREFIX] [--at K -- "
          "COMMAND...]\n");
      return 2;
    }
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr || window == 0 || !XShmQueryExtension(dpy)) {
    std::fprintf(stderr, "ghost: no display, no window or no MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  const Window root = RootWindow(dpy, screen);
  XWindowAttributes attributes;
  int rx = 0, ry = 0;
  Window child;
  if (!XGetWindowAttributes(dpy, window, &attributes) ||
      !XTranslateCoordinates(dpy, window, root, 0, 0, &rx, &ry, &child)) {
    std::fprintf(stderr, "ghost: cannot read the window\n");
    return 1;
  }
  // The window's area on the screen, as far as it lies on it.
  const int x0 = std::max(0, rx), y0 = std::max(0, ry);
  const int w = std::min(DisplayWidth(dpy, screen), rx + attributes.width) - x0;
  const int h = std::min(DisplayHeight(dpy, screen), ry + attributes.height) - y0;
  if (w <= 0 || h <= 0) {
    std::fprintf(stderr, "ghost: the window is off the screen\n");
    return 1;
  }
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen),
                                  ZPixmap, nullptr, &shm, w, h);
  if (image == nullptr || image->bits_per_pixel != 32) {
    std::fprintf(stderr, "ghost: needs a 24- or 32-bit screen\n");
    return 1;
  }
  shm.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * h, IPC_CREAT | 0600);
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  XShmAttach(dpy, &shm);
  XSync(dpy, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);

  const int n = w * h;
  std::deque<Capture> ring;
  std::vector<int> blackCount(n, 0);
  Phase before, start, after, all;
  int saved = 0;
  long evaluated = 0;  // captures judged so far
  long base = 0;       // the number of the capture at the ring's front
  pid_t started = 0;
  auto evaluate = [&](std::size_t index) {
    const Capture& c = ring[index];
    Box recent;
    for (std::size_t k = index >= kRecent ? index - kRecent : 0; k <= index; ++k) {
      const Box& b = ring[k].red;
      if (b.Empty()) continue;
      recent.Add(b.x0, b.y0);
      recent.Add(b.x1, b.y1);
    }
    const int standing = std::max<int>(1, static_cast<int>(ring.size()) / 4);
    long ghost = 0, nearText = 0, red = 0;
    for (int i = 0; i < n; ++i) {
      red += c.cls[i] == kRed;
      if (c.cls[i] != kBlack || blackCount[i] >= standing) continue;
      ++ghost;
      if (recent.Near(i % w, i / w)) ++nearText;
    }
    if (ghost > 0 && save != nullptr && saved < 5) {
      // What the capture showed: black, red, the rest white, ghost pixels magenta.
      char name[4096];
      std::snprintf(name, sizeof name, "%s%ld.ppm", save, evaluated);
      if (FILE* f = std::fopen(name, "wb")) {
        std::fprintf(f, "P6 %d %d 255\n", w, h);
        for (int i = 0; i < n; ++i) {
          unsigned char rgb[3] = {255, 255, 255};
          if (c.cls[i] == kBlack) rgb[0] = rgb[1] = rgb[2] = 0;
          if (c.cls[i] == kRed) rgb[1] = rgb[2] = 0;
          if (c.cls[i] == kBlack && blackCount[i] < standing) rgb[0] = rgb[2] = 255, rgb[1] = 0;
          std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
        std::fprintf(stderr, "ghost: saved %s, taken at %.1f ms (monotonic)\n", name, c.ms);
        ++saved;
      }
    }
    Phase& p = at < 0 || evaluated < at ? before : evaluated < at + kStart ? start : after;
    for (Phase* q : {&p, &all}) {
      ++q->captures;
      if (ghost > 0) ++q->ghostCaptures;
      q->ghostPixels += ghost;
      q->nearPixels += nearText;
      q->farPixels += ghost - nearText;
      q->maxPixels = std::max(q->maxPixels, ghost);
      q->redPixels += red;
    }
    ++evaluated;
  };

  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  long late = 0;
  for (long taken = 0; taken < total; ++taken) {
    if (command != nullptr && at >= 0 && taken == at) {
      started = fork();
      if (started == 0) {
        close(ConnectionNumber(dpy));
        execvp(command[0], command);
        _exit(127);
      }
    }
    timespec when;
    clock_gettime(CLOCK_MONOTONIC, &when);
    XShmGetImage(dpy, root, image, x0, y0, AllPlanes);
    Capture c;
    c.ms = when.tv_sec * 1e3 + when.tv_nsec / 1e6;
    c.cls.resize(n);
    for (int y = 0; y < h; ++y) {
      const auto* line = reinterpret_cast<const unsigned*>(image->data + y * image->bytes_per_line);
      for (int x = 0; x < w; ++x) {
        const unsigned p = line[x];
        const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        unsigned char k = kOther;
        if (r <= 0x20 && g <= 0x20 && b <= 0x20) {
          k = kBlack;
        } else if (r >= 0xA0 && g <= 0x60 && b <= 0x60) {
          k = kRed;
          c.red.Add(x, y);
        }
        c.cls[y * w + x] = k;
      }
    }
    for (int i = 0; i < n; ++i) blackCount[i] += c.cls[i] == kBlack;
    ring.push_back(std::move(c));
    // Each capture is judged once the captures after it are in (the first ones with fewer
    // before them); the ring keeps those around the next one to judge.
    while (evaluated + kHalfWindow <= taken) {
      evaluate(static_cast<std::size_t>(evaluated - base));
      if (evaluated - base > kHalfWindow) {
        const Capture& old = ring.front();
        for (int i = 0; i < n; ++i) blackCount[i] -= old.cls[i] == kBlack;
        ring.pop_front();
        ++base;
      }
    }
    if (!SleepUntilNextCapture(next, everyMs)) ++late;
  }
  // The last captures, with fewer after them.
  while (evaluated < base + static_cast<long>(ring.size()))
    evaluate(static_cast<std::size_t>(evaluated - base));
  if (started > 0) {
    kill(started, SIGTERM);
    waitpid(started, nullptr, 0);
  }
  std::printf("ghost: %ld captures of %dx%d every %d ms (%ld late)\n", total, w, h, everyMs, late);
  if (at >= 0) {
    before.Print("before");
    start.Print("start");
    after.Print("after");
  }
  all.Print("all");
  XShmDetach(dpy, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(dpy);
  return 0;
}
