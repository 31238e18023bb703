// Counts heap allocations so a test can check that the audio path makes none. Replaces the global
// operator new: include it in exactly one source file of a test executable.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace dsptest {

inline std::atomic<long> gAllocations{0};

// Allocations made while `body` runs.
template <typename Body>
long AllocationsDuring(Body&& body) {
  const long before = gAllocations.load();
  body();
  return gAllocations.load() - before;
}

}  // namespace dsptest

void* operator new(std::size_t size) {
  ++dsptest::gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
