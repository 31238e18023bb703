// Zero pages through anonymous private mappings.
#include "ZeroPages.h"

#include <sys/mman.h>

namespace iplug {

void* AllocateZeroPages(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void ReleaseZeroPages(void* pages, std::size_t bytes) noexcept {
  if (pages) munmap(pages, bytes);
}

} // namespace iplug
