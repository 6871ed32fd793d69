#pragma once
// The program's one pseudo-random generator.

#include <cstdint>

// Seeds the generator from the milliseconds since midnight, UTC.
void Randomize();
// A uniform integer r with 0 <= r < n; 0 when n <= 0.
std::int32_t Random(std::int32_t n);

// The seed Randomize uses for a time of day.
std::uint32_t SeedFromTimeOfDay(int hours, int minutes, int seconds, int milliseconds);
// Direct access to the seed, so that a run can be repeated.
std::uint32_t RandSeed();
void SetRandSeed(std::uint32_t seed);
