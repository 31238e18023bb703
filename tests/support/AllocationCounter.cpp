// Replaces the global operator new of a test executable with one that counts, per thread.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread-local storage: no constructor runs, so counting works from a thread's first allocation.
thread_local long tAllocations = 0;

} // namespace

long qm::test::AllocationCount() noexcept { return tAllocations; }

void* operator new(std::size_t size) {
  ++tAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
