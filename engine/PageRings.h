// Delay rings in pages of their own from the system.
#pragma once

#include "RingAllocator.h"

// Zero pages for every ring: resident only where a ring is touched, whatever blocks the process freed before
// (the heap would hand those out again and clear them in full).
const RingAllocator& PageRings() noexcept;
