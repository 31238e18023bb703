// Byte chunk reads and writes stay inside the buffer whatever the positions and lengths.
#include "IByteChunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using iplug::IByteChunk;

TEST(IByteChunk, ValuesRoundTripInOrderAndPositionsChain) {
  IByteChunk chunk;
  // The lowest byte of this value is 0x31, so finding it at index 0 shows that the least
  // significant byte is stored first.
  const int32_t magic = 0x514D5331;
  const double value = -6.25;
  // Put returns the size after the append, 4 and then 4 + 8 = 12, so no padding goes between
  // values of different widths.
  EXPECT_EQ(chunk.Put(&magic), 4);
  EXPECT_EQ(chunk.Put(&value), 12);
  EXPECT_EQ(chunk.GetData()[0], 0x31); // little-endian

  int32_t readMagic = 0;
  double readValue = 0.0;
  int pos = chunk.Get(&readMagic, 0);
  pos = chunk.Get(&readValue, pos);
  EXPECT_EQ(pos, 12);
  EXPECT_EQ(readMagic, magic);
  EXPECT_EQ(readValue, value);
}

TEST(IByteChunk, AFailedReadFailsEveryReadAfterIt) {
  IByteChunk chunk;
  const int32_t word = 7;
  chunk.Put(&word);
  int32_t out = 0;
  int pos = chunk.Get(&out, 2); // only 2 bytes left
  EXPECT_EQ(pos, -1);
  // Handing the -1 back in as a position fails again, so a caller may chain reads and check only
  // the last result.
  pos = chunk.Get(&out, pos);
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(out, 0);
}

TEST(IByteChunk, LengthsNearTheIntegerLimitNeitherOverflowNorRead) {
  IByteChunk chunk;
  chunk.Resize(16);
  uint8_t buffer[16] = {};
  // A bounds test written as pos + n > size would overflow for the first three rows, since 8 plus
  // the largest int wraps. The last row is a plain overrun by one byte.
  struct Case {
    int n, pos;
  } cases[] = {
      {std::numeric_limits<int>::max(), 8},
      {8, std::numeric_limits<int>::max()},
      {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
      {-1, 0},
      {4, -5},
      {17, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(chunk.GetBytes(buffer, c.n, c.pos), -1) << c.n << " at " << c.pos;
  EXPECT_EQ(chunk.GetBytes(buffer, 16, 0), 16);
  // Position 16 is the end of the chunk, and still a valid place to read nothing from.
  EXPECT_EQ(chunk.GetBytes(buffer, 0, 16), 16);
}

TEST(IByteChunk, GrowthBeyondTheLimitFailsAndChangesNothing) {
  IByteChunk chunk(4096);
  const uint8_t byte = 1;
  chunk.PutBytes(&byte, 1);
  EXPECT_EQ(chunk.Resize(-1), -1);
  EXPECT_EQ(chunk.PutBytes(&byte, std::numeric_limits<int>::max()), -1);
  EXPECT_EQ(chunk.Size(), 1);
  EXPECT_EQ(chunk.PutBytes(&byte, 0), 1);
  EXPECT_EQ(chunk.Resize(3), 3);
  // Growing from 1 to 3 bytes fills the new ones with zero.
  EXPECT_EQ(chunk.GetData()[2], 0);
}

// Exact-size growth would copy the whole chunk on every append: quadratic in the size of a state
// read in small blocks.
TEST(IByteChunk, ManySmallAppendsMoveTheBytesOnlyLogarithmicallyOften) {
  for (const int granularity : {1, 4096}) {
    IByteChunk chunk(granularity);
    const uint8_t byte = 7;
    const uint8_t* data = nullptr;
    int moves = 0;
    for (int i = 0; i < 1 << 20; ++i) {
      ASSERT_EQ(chunk.PutBytes(&byte, 1), i + 1);
      // The first buffer counts as a move too, because data starts out null.
      if (chunk.GetData() != data) {
        data = chunk.GetData();
        ++moves;
      }
    }
    // Doubling from one byte passes through 21 capacities up to 2^20, whereas fixed steps of 4096
    // would need 256.
    EXPECT_LE(moves, 24) << granularity;
    EXPECT_EQ(chunk.GetData()[12345], 7);
  }
}
