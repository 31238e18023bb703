// The state chunk: the bytes a new instance writes, round trips of every version, and damaged chunks.
#include "StateChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

// Parameter defaults in index order, as a new instance holds them.
const std::vector<double> kDefaultValues{0, 500, 500, 13, 13, 1, 1, 30, 0, 0, 20, 20000, 100, 0, 0, 0, 400, 100, 0};

// Takes two digits per byte; a single digit left at the end is ignored.
std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return bytes;
}

// Copies with memcpy because the offsets need not be aligned: behind a 7-byte name the values
// start at 39. The offset is not checked, so the caller makes sure that four bytes are there.
int32_t Int32At(const std::vector<uint8_t>& bytes, int64_t offset) {
  int32_t value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

// Overwrites in place and never grows the vector; offset + 4 must lie within it.
void PokeInt32(std::vector<uint8_t>& bytes, int64_t offset, int32_t value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void PokeDouble(std::vector<uint8_t>& bytes, int64_t offset, double value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Gives 0.25, 10.75, 21.25 and so on. No two are equal, so a value read from the wrong slot shows
// up, and each is exact in a double, so tests may compare with ==.
std::vector<double> DistinctValues(size_t count) {
  std::vector<double> values;
  for (size_t i = 0; i < count; ++i) values.push_back(0.25 + double(i) * 10.5);
  return values;
}

// Non-default settings in the fields, so one that is lost on the way does not pass by accident.
// The editor size is 1.5 times 1000 x 456 and so keeps the proportions the reader asks for.
StateChunkFields EchoFields() {
  StateChunkFields fields;
  fields.accentIndex = 3;
  fields.editorWidth = 1500;
  fields.editorHeight = 684;
  fields.presetName = "Echo \xC3\xA9"; // 7 bytes
  fields.presetModified = true;
  fields.values = DistinctValues(19);
  fields.hostBypass = true;
  fields.inputMode = 2;
  fields.presetIsFactory = true;
  return fields;
}

// Starts from an empty vector, so offsets in the result count from the start of the chunk.
std::vector<uint8_t> Write(const StateChunkFields& fields, int32_t version = kStateVersion) {
  std::vector<uint8_t> bytes;
  WriteStateChunk(fields, bytes, version);
  return bytes;
}

} // namespace

// A round trip still passes when writer and reader change together; fixed bytes do not. The editor
// size is left unset, so its defaults 1000 x 456 are pinned too. With an empty name the total is
// 24 + 8 + 19 * 8 + 20 = 204 bytes.
TEST(StateChunk, NewInstanceWritesTheGoldenChunk) {
  // Regenerate: pack <iiiiii 0x514D5331,3,5,1000,456,0> <ii 0,19> 19 defaults as <d> <iiiii 0...>.
  const std::vector<uint8_t> golden = FromHex(
      "31534d510300000005000000e8030000c8010000000000000000000013000000"
      "00000000000000000000000000407f400000000000407f400000000000002a40"
      "0000000000002a40000000000000f03f000000000000f03f0000000000003e40"
      "000000000000000000000000000000000000000000003440000000000088d340"
      "0000000000005940000000000000000000000000000000000000000000000000"
      "0000000000007940000000000000594000000000000000000000000000000000"
      "000000000000000000000000");
  StateChunkFields fields;
  fields.accentIndex = 5;
  fields.values = kDefaultValues;
  EXPECT_EQ(Write(fields), golden);
}

// The three bytes in front must survive. Positions count from the start of the vector, not of the
// chunk, hence the 3 in both sums.
TEST(StateChunk, WriterAppendsBehindWhatIsThere) {
  std::vector<uint8_t> bytes{9, 9, 9};
  WriteStateChunk(EchoFields(), bytes);
  ASSERT_EQ(bytes.size(), 3u + 204 + 7);
  EXPECT_EQ(Int32At(bytes, 3), kStateMagic);
  const auto read = ReadStateChunk(bytes, 3);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->position, 3 + 200 + 7);
}

TEST(StateChunk, WriterStopsTheNameAtItsFirstZeroByte) {
  StateChunkFields fields = EchoFields();
  // The explicit length 5 is needed; without it the string would already end at "Ab" and the
  // writer would have nothing to cut.
  fields.presetName = std::string("Ab\0cd", 5);
  const auto read = ReadStateChunk(Write(fields), 0);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->presetName, "Ab");
}

// The parts up to the last value take 184 bytes plus the name in all versions: 24 of header, 8 for
// mark and count, 152 for 19 values. Version 1 ends there. Version 2 adds three integers and
// version 3 five, and the reader stops before the last one, so position is 4 less than the size
// for both.
TEST(StateChunk, EveryVersionRoundTripsItsFields) {
  struct Row {
    int32_t version;
    int64_t size;     // for a 7-byte name
    int64_t position; // the host-bypass copy behind the last field
    bool hasInputMode;
    bool hasFactoryFlag;
  };
  for (const Row row : {Row{1, 184 + 7, 184 + 7, false, false}, Row{2, 196 + 7, 192 + 7, true, false},
                        Row{3, 204 + 7, 200 + 7, true, true}}) {
    SCOPED_TRACE("version " + std::to_string(row.version));
    const StateChunkFields fields = EchoFields();
    std::vector<uint8_t> bytes = Write(fields, row.version);
    // Checked before the host's flag is appended. For version 1 position equals this size and so
    // points at the appended flag; for versions 2 and 3 it points at the copy that the writer
    // itself put last.
    ASSERT_EQ(int64_t(bytes.size()), row.size);
    // The host appends its own bypass flag; a version-1 reader finds that one.
    bytes.insert(bytes.end(), {1, 0, 0, 0});

    const auto read = ReadStateChunk(bytes, 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, row.version);
    EXPECT_EQ(read->accentIndex, 3);
    EXPECT_EQ(read->editorWidth, 1500);
    EXPECT_EQ(read->editorHeight, 684);
    EXPECT_EQ(read->presetName, fields.presetName);
    EXPECT_TRUE(read->presetModified);
    for (size_t i = 0; i < fields.values.size(); ++i) EXPECT_EQ(read->values[i], fields.values[i]) << "value " << i;
    EXPECT_EQ(read->inputMode.has_value(), row.hasInputMode);
    if (row.hasInputMode) {
      EXPECT_EQ(*read->inputMode, 2);
    }
    EXPECT_EQ(read->presetIsFactory, row.hasFactoryFlag);
    // Asserted, because Int32At() below reads at this offset without checking it.
    ASSERT_EQ(read->position, row.position);
    EXPECT_EQ(Int32At(bytes, read->position), 1) << "a host-bypass flag behind the last field read";
  }
}

// An empty result tells the caller that no chunk starts here. The first double is 0.0, whose bytes
// do not match the magic number. Start offsets that are negative, at the end or beyond it must
// give the same answer instead of reading outside the vector.
TEST(StateChunk, ForeignBytesAreLeftToThePlainParameterList) {
  std::vector<uint8_t> nineteenDoubles(19 * 8);
  for (size_t i = 0; i < 19; ++i) PokeDouble(nineteenDoubles, int64_t(i * 8), double(i));
  const std::vector<uint8_t> chunk = Write(EchoFields());
  EXPECT_FALSE(ReadStateChunk(nineteenDoubles, 0));
  EXPECT_FALSE(ReadStateChunk({}, 0));
  EXPECT_FALSE(ReadStateChunk(std::vector<uint8_t>(chunk.begin(), chunk.begin() + 3), 0));
  EXPECT_FALSE(ReadStateChunk(chunk, -1));
  EXPECT_FALSE(ReadStateChunk(chunk, int64_t(chunk.size())));
  EXPECT_FALSE(ReadStateChunk(chunk, int64_t(chunk.size()) + 100));
}

// Each row damages one field of a valid version-3 chunk holding the name "Echo é" (n = 7).
TEST(StateChunk, DamagedFieldsAreReadSafely) {
  // Offsets used below: magic 0, version 4, accent 8, width 12, height 16, name length 20, name
  // 24, then behind the name the mark at 24 + n, the count at 28 + n and the values from 32 + n.
  constexpr int64_t n = 7;
  using Check = std::function<void(const std::optional<StateChunkContents>&)>;
  // A row pairs one change to the bytes with the check of what the reader makes of it.
  struct Row {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    Check check;
  };
  const auto plainList = [](const std::optional<StateChunkContents>& read) { EXPECT_FALSE(read); };
  const auto cutAt = [](int64_t size) { return [size](std::vector<uint8_t>& b) { b.resize(size_t(size)); }; };
  const auto poke = [](int64_t offset, int32_t value) {
    return [offset, value](std::vector<uint8_t>& b) { PokeInt32(b, offset, value); };
  };
  const auto accent = [](int32_t expected) {
    return [expected](const std::optional<StateChunkContents>& read) {
      ASSERT_TRUE(read);
      EXPECT_EQ(read->accentIndex, expected);
    };
  };
  const auto editorSize = [](int32_t width, int32_t height) {
    return [width, height](const std::optional<StateChunkContents>& read) {
      ASSERT_TRUE(read);
      EXPECT_EQ(read->editorWidth, width);
      EXPECT_EQ(read->editorHeight, height);
    };
  };
  const auto inputMode = [](int32_t expected) {
    return [expected](const std::optional<StateChunkContents>& read) {
      ASSERT_TRUE(read);
      EXPECT_EQ(read->inputMode, expected);
    };
  };
  // Values before the cut are kept and the others stay empty. A position of -1 means that the end
  // of the list lies outside the chunk, so nothing behind it can be found.
  const auto valuesUpTo = [](size_t present, int64_t position) {
    return [present, position](const std::optional<StateChunkContents>& read) {
      ASSERT_TRUE(read);
      for (size_t i = 0; i < kStateParamCount; ++i)
        EXPECT_EQ(read->values[i].has_value(), i < present) << "value " << i;
      EXPECT_EQ(read->position, position);
    };
  };
  const auto size = [](int32_t width, int32_t height) {
    return [width, height](std::vector<uint8_t>& b) {
      PokeInt32(b, 12, width);
      PokeInt32(b, 16, height);
    };
  };
  // Value 4 starts at 32 + 7 + 4 * 8 = 71.
  const auto valueAt = [](size_t index, double value) {
    return [index, value](std::vector<uint8_t>& b) { PokeDouble(b, 32 + n + int64_t(index) * 8, value); };
  };
  // The next value must still be there, so one bad number drops only itself. The index must
  // therefore not be the last one.
  const auto valueMissing = [](size_t index) {
    return [index](const std::optional<StateChunkContents>& read) {
      ASSERT_TRUE(read);
      EXPECT_FALSE(read->values[index]);
      EXPECT_TRUE(read->values[index + 1]);
    };
  };
  const auto readAsVersion = [](int32_t version, int64_t position) {
    return [version, position](const std::optional<StateChunkContents>& read) {
      ASSERT_TRUE(read);
      EXPECT_EQ(read->version, version);
      EXPECT_EQ(read->position, position);
    };
  };

  // Damage up to the count rejects the chunk; later damage costs only the fields concerned. The
  // name length 204 + 7 - 24 + 1 = 188 is one more than the 187 bytes that follow. Versions are
  // limited to 1 to 3 and input modes to 0 to 2, while a bad accent becomes 0. 1500 x 700 is off
  // the proportions of 1000 x 456 and falls back to that size; 750 x 342 fits them, and sizes that
  // are not positive are passed on as they are.
  const Row rows[] = {
      {"wrong magic", poke(0, 0x514D5332), plainList},
      {"cut inside the header", cutAt(10), plainList},
      {"cut inside the name", cutAt(24 + 3), plainList},
      {"cut before the count", cutAt(28 + n + 2), plainList},
      {"negative name length", poke(20, -4), plainList},
      {"name length beyond the chunk", poke(20, 0x7FFFFFFF), plainList},
      {"name length one past the end", poke(20, 204 + n - 24 + 1), plainList},
      {"negative count", poke(28 + n, -1), plainList},
      {"count 0", poke(28 + n, 0), valuesUpTo(0, 32 + n + 8 + 8)},
      {"count 10", poke(28 + n, 10), valuesUpTo(10, 32 + n + 80 + 8 + 8)},
      {"huge count", poke(28 + n, 0x7FFFFFFF), valuesUpTo(19, -1)},
      {"values cut short", cutAt(32 + n + 5 * 8 + 3), valuesUpTo(5, -1)},
      {"cut inside the input mode", cutAt(190 + n),
       [](const std::optional<StateChunkContents>& read) {
         // Six bytes remain behind the values: a whole bypass flag and half an input mode. The two
         // count only together, so position stays right behind the values.
         ASSERT_TRUE(read);
         EXPECT_FALSE(read->inputMode);
         EXPECT_FALSE(read->presetIsFactory);
         EXPECT_EQ(read->position, 184 + n);
       }},
      {"cut inside the factory flag", cutAt(198 + n),
       [](const std::optional<StateChunkContents>& read) {
         // The input mode was complete and is kept; only the factory flag is lost, and position
         // falls back to where a version-2 chunk would leave it.
         ASSERT_TRUE(read);
         EXPECT_EQ(read->inputMode, 2);
         EXPECT_FALSE(read->presetIsFactory);
         EXPECT_EQ(read->position, 192 + n);
       }},
      {"accent 7", poke(8, 7), accent(0)},
      {"accent -1", poke(8, -1), accent(0)},
      {"accent 5", poke(8, 5), accent(5)},
      {"editor 1500 x 700", size(1500, 700), editorSize(1000, 456)},
      {"editor 750 x 342", size(750, 342), editorSize(750, 342)},
      {"editor 0 x 0", size(0, 0), editorSize(0, 0)},
      {"editor -5 x 300", size(-5, 300), editorSize(-5, 300)},
      {"input mode 5", poke(192 + n - 4, 5), inputMode(2)},
      {"input mode -3", poke(192 + n - 4, -3), inputMode(0)},
      {"NaN value", valueAt(4, std::nan("")), valueMissing(4)},
      {"infinite value", valueAt(7, -std::numeric_limits<double>::infinity()), valueMissing(7)},
      {"version 0", poke(4, 0), readAsVersion(1, 184 + n)},
      {"version -2", poke(4, -2), readAsVersion(1, 184 + n)},
      {"version 9", poke(4, 9), readAsVersion(3, 200 + n)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Written anew for each row, so damage never adds up.
    std::vector<uint8_t> bytes = Write(EchoFields());
    row.damage(bytes);
    row.check(ReadStateChunk(bytes, 0));
  }
}

// The count may exceed the known parameters. The six extra values are stepped over, 6 * 8 = 48
// bytes, and the fields behind them are still found.
TEST(StateChunk, ExtraValuesAreReadAndDropped) {
  StateChunkFields fields = EchoFields();
  fields.values = DistinctValues(25);
  const auto read = ReadStateChunk(Write(fields), 0);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->values[18], fields.values[18]);
  EXPECT_EQ(read->inputMode, 2);
  EXPECT_TRUE(read->presetIsFactory);
  EXPECT_EQ(read->position, 200 + 7 + 6 * 8);
}
