// Counts heap allocations so a test can check that the audio path makes none.
#pragma once

namespace dsptest {

// Allocations through the global operator new since the program started.
long AllocationCount() noexcept;

// Allocations made while `body` runs.
template <typename Body>
long AllocationsDuring(Body&& body) {
  const long before = AllocationCount();
  body();
  return AllocationCount() - before;
}

}  // namespace dsptest
