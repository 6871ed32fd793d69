#pragma once
// The clock of a capture loop that takes a picture of the screen every few milliseconds
// (bench/keywatch, bench/ghost): the next capture's moment, kept on the monotonic clock.

#include <time.h>

// Moves `next` on by `everyMs` and sleeps until then. Returns false, without sleeping, when that
// moment has passed already (the capture before took too long): `next` is then now.
inline bool SleepUntilNextCapture(timespec& next, long everyMs) {
  next.tv_nsec += everyMs * 1000000L;
  while (next.tv_nsec >= 1000000000L) {
    next.tv_nsec -= 1000000000L;
    ++next.tv_sec;
  }
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) {
    next = now;
    return false;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {
  }
  return true;
}
