// Counts heap allocations so a test can check that the audio path makes none.
#pragma once

namespace qm::test {

// Allocations through the global operator new on the calling thread since it started; other
// threads of the test (timers, workers) do not count.
long AllocationCount() noexcept;

// Allocations made on this thread while `body` runs.
template <typename Body>
long AllocationsDuring(Body&& body) {
  const long before = AllocationCount();
  body();
  return AllocationCount() - before;
}

} // namespace qm::test
