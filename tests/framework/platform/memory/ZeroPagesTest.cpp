// Zero pages: zero where never written, even where freed memory of the same size was written before.
#include "ZeroPages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr std::size_t kBytes = 5u << 20; // larger than the blocks the heap hands out from its own pages

TEST(ZeroPagesTest, ComeZeroedEvenAfterWrittenPagesWereGivenBack) {
  for (int round = 0; round < 2; ++round) {
    auto* bytes = static_cast<unsigned char*>(iplug::AllocateZeroPages(kBytes));
    ASSERT_NE(bytes, nullptr);
    for (std::size_t i = 0; i < kBytes; i += 4093) EXPECT_EQ(bytes[i], 0u) << "byte " << i << ", round " << round;
    EXPECT_EQ(bytes[kBytes - 1], 0u);
    std::memset(bytes, 0xA5, kBytes);
    iplug::ReleaseZeroPages(bytes, kBytes);
  }
}

TEST(ZeroPagesTest, NothingForNoBytesAndNullIsIgnored) {
  EXPECT_EQ(iplug::AllocateZeroPages(0), nullptr);
  iplug::ReleaseZeroPages(nullptr, kBytes);
}

} // namespace
