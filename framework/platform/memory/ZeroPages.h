// Memory in whole pages of its own from the system: zero until written, and resident only where touched.
#pragma once

#include <cstddef>

namespace iplug {

// Null when the system refuses or bytes is 0. Unlike the heap, never memory that the process freed before, so
// nothing has to be cleared by hand and untouched pages stay out of the resident set.
void* AllocateZeroPages(std::size_t bytes) noexcept;
// Gives back what AllocateZeroPages answered for the same byte count; null is ignored.
void ReleaseZeroPages(void* pages, std::size_t bytes) noexcept;

} // namespace iplug
