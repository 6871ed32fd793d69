#include "random.h"

#include <chrono>

namespace {
std::uint32_t seed = 0;
}

std::uint32_t SeedFromTimeOfDay(int hours, int minutes, int seconds, int milliseconds) {
  return static_cast<std::uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds);
}

void Randomize() {
  using namespace std::chrono;
  const auto now = system_clock::now().time_since_epoch();
  const auto ms = duration_cast<milliseconds>(now).count() % (24LL * 60 * 60 * 1000);
  const int msInt = static_cast<int>(ms);
  seed = SeedFromTimeOfDay(msInt / 3600000, msInt / 60000 % 60, msInt / 1000 % 60, msInt % 1000);
}

std::int32_t Random(std::int32_t n) {
  // A 32-bit linear congruential step; the high bits of seed * n give a range without modulo bias
  // worth speaking of for the small ranges used here.
  seed = seed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<std::int32_t>(
      (static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(n)) >> 32);
}

std::uint32_t RandSeed() {
  return seed;
}
void SetRandSeed(std::uint32_t s) {
  seed = s;
}
