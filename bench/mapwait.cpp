// Starts a program and reports when its first window is mapped:
//   mapwait OUTFILE program args...
// writes "pid N" to OUTFILE at once, "mapped_ms T" (milliseconds from the start) when a
// top-level window appears, and then waits for the program to end.
#include <X11/Xlib.h>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {
double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mapwait OUTFILE program args...\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "mapwait: cannot open the display\n");
    return 1;
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) return 1;
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(dpy));
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  std::fprintf(out, "pid %d\n", static_cast<int>(pid));
  std::fflush(out);
  // With a window manager the mapped window is the manager's frame around the program's window;
  // the first ordinary (not override-redirect) window mapped on the root is the one.
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == MapNotify && !e.xmap.override_redirect) break;
  }
  std::fprintf(out, "mapped_ms %.1f\n", NowMs() - start);
  std::fflush(out);
  XCloseDisplay(dpy);
  int status = 0;
  waitpid(pid, &status, 0);
  std::fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
