#pragma once
// Counts heap allocations made through operator new, for the benchmarks that link alloccount.cpp.

#include <cstdint>

std::uint64_t AllocationCount();
