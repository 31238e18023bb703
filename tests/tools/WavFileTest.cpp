// WAV reading and writing for the renderer: every supported encoding round-trips, others are refused
// with a message that says what is wrong.
#include "TempFolder.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace qmrender;

namespace {

// Sends small known signals through EncodeWav and ParseWav and compares what comes back; several
// tests alter the encoded bytes in between to imitate files from elsewhere. Those edits use fixed
// offsets, so they depend on EncodeWav putting the data chunk at byte 36, right after a 16-byte
// fmt chunk. The last two tests go through ReadWav and WriteWav on disk instead. A second channel
// holds the first times -0.5, so swapped or duplicated channels fail the comparison.
WavAudio TestAudio(WavFormat format, int channels) {
  WavAudio audio;
  audio.sampleRateHz = 44100;
  audio.format = format;
  // Six frames per channel, a count that later tests rely on. The value -1.0 is the lowest PCM
  // level and 0.999 stays below the top one, so nothing here clips.
  const std::vector<double> samples = {0.0, 0.5, -0.5, 0.999, -1.0, 0.123456};
  for (int c = 0; c < channels; ++c) {
    audio.channels.push_back(samples);
    for (double& sample : audio.channels.back()) sample *= c == 0 ? 1.0 : -0.5;
  }
  return audio;
}

// Overwrites two bytes in place, in the machine's own byte order, which matches the little-endian
// WAV fields only on a little-endian machine. The vector must already reach past at + 1.
void Patch16(std::vector<char>& bytes, std::size_t at, std::uint16_t value) { std::memcpy(&bytes[at], &value, 2); }

// Element by element: range inserts trip false bounds warnings of GCC 12 at -O3.
template <class Range>
void Append(std::vector<char>& bytes, const Range& range, std::size_t from, std::size_t to) {
  // The end is exclusive, so 0 to 36 copies bytes 0 through 35; to must not exceed the size of the
  // range.
  for (std::size_t i = from; i < to; ++i) bytes.push_back(range[i]);
}

} // namespace

TEST(WavFile, EverySupportedEncodingRoundTripsWithinItsResolution) {
  const struct {
    WavFormat format;
    // One step of the integer encoding, such as 1/32768 for 16 bits. Float samples get 1e-7,
    // enough for rounding 0.999 or 0.123456 to single precision.
    double tolerance;
  } cases[] = {
      {WavFormat::kPcm16, 1.0 / 32768},
      {WavFormat::kPcm24, 1.0 / 8388608},
      {WavFormat::kPcm32, 1.0 / 2147483648.0},
      {WavFormat::kFloat32, 1e-7},
  };
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      const WavAudio original = TestAudio(c.format, channels);
      std::string error;
      const auto read = ParseWav(EncodeWav(original), error);
      // Stops the test here on failure, because the lines below dereference the result.
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(read->format, c.format);
      EXPECT_EQ(read->sampleRateHz, 44100u);
      ASSERT_EQ(read->channels.size(), static_cast<std::size_t>(channels));
      for (int ch = 0; ch < channels; ++ch)
        for (std::size_t i = 0; i < original.Frames(); ++i)
          EXPECT_NEAR(read->channels[ch][i], original.channels[ch][i], c.tolerance)
              << "format " << static_cast<int>(c.format) << " channel " << ch << " sample " << i;
    }
  }
}

TEST(WavFile, PcmClipsBeyondFullScaleAndWritesSilenceForNonFiniteSamples) {
  WavAudio audio;
  audio.format = WavFormat::kPcm16;
  audio.channels = {{2.0, -3.0, std::nan("")}};
  std::string error;
  const auto read = ParseWav(EncodeWav(audio), error);
  ASSERT_TRUE(read) << error;
  // The highest 16-bit code is 32767, one step short of full scale at 32768, so the clipped 2.0
  // needs a tolerance. The lowest code is -32768, so -1.0 is compared exactly.
  EXPECT_NEAR(read->channels[0][0], 1.0, 1.0 / 32768);
  EXPECT_EQ(read->channels[0][1], -1.0);
  EXPECT_EQ(read->channels[0][2], 0.0);
}

TEST(WavFile, SkipsUnknownChunksIncludingOddSizedOnes) {
  const std::vector<char> plain = EncodeWav(TestAudio(WavFormat::kPcm16, 2));
  // The size field says 3 but the content takes 4 bytes with its padding. A reader that advanced
  // by 3 would look for the next chunk one byte too early.
  const std::vector<char> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0}; // padded to even
  std::vector<char> bytes;
  // The first 36 bytes are the 12-byte RIFF header, the 8-byte fmt chunk header and its 16 bytes,
  // so the extra chunk lands between fmt and data. The RIFF size field is not updated for the 12
  // added bytes.
  Append(bytes, plain, 0, 36);
  Append(bytes, list, 0, list.size());
  Append(bytes, plain, 36, plain.size());
  std::string error;
  const auto read = ParseWav(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Frames(), 6u);
}

TEST(WavFile, ReadsTheExtensibleHeaderBySubFormat) {
  const WavAudio original = TestAudio(WavFormat::kFloat32, 2);
  const std::vector<char> plain = EncodeWav(original);
  // Rebuild the fmt chunk as the 40-byte extensible form with the float sub-format.
  std::vector<char> bytes;
  Append(bytes, plain, 0, 36);
  // Low byte of the fmt chunk size: the 16 bytes already there plus the 24 appended below.
  bytes[16] = 40;
  // 0xFFFE in the format tag marks the extensible form, where the real encoding has to be taken
  // from the sub-format.
  Patch16(bytes, 20, 0xFFFE);
  const std::vector<char> extension = {22, 0, 32, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0x10, 0, char(0x80), 0, 0, char(0xAA),
                                       0, 0x38, char(0x9B), 0x71};
  Append(bytes, extension, 0, extension.size());
  Append(bytes, plain, 36, plain.size());
  std::string error;
  const auto read = ParseWav(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->format, WavFormat::kFloat32);
  // 0.5 times -0.5 is -0.25, which a float holds exactly, so no tolerance is needed.
  EXPECT_EQ(read->channels[1][1], original.channels[1][1]);
}

TEST(WavFile, RefusesWhatItCannotReadWithAClearReason) {
  const std::vector<char> valid = EncodeWav(TestAudio(WavFormat::kPcm16, 2));
  const struct {
    const char* what;
    // Offsets into the plain header: 20 is the format tag, 22 the channel count, 34 the bits per
    // sample, and 0 and 36 are the RIFF and data chunk names.
    std::size_t at;
    std::uint16_t value;
    const char* message;
  } cases[] = {
      {"8-bit PCM", 34, 8, "8-bit PCM WAV is not supported"},
      {"64-bit float", 34, 64, "64-bit float WAV is not supported"},
      {"A-law", 20, 6, "WAV encoding 6 is not supported"},
      {"three channels", 22, 3, "3-channel WAV is not supported"},
      {"no channels", 22, 0, "0-channel WAV is not supported"},
      {"not RIFF", 0, 0x5858, "not a WAV file"},
      {"no data chunk", 36, 0x5858, "no data chunk"},
  };
  for (const auto& c : cases) {
    std::vector<char> bytes = valid;
    Patch16(bytes, c.at, c.value);
    if (c.at == 20 && c.value == 3) Patch16(bytes, 34, 64);
    // This case needs two patches: 64 bits alone would still describe PCM, and format tag 3 makes
    // it float.
    if (std::string(c.what) == "64-bit float") Patch16(bytes, 20, 3);
    std::string error;
    EXPECT_FALSE(ParseWav(bytes, error)) << c.what;
    // Looks for the text anywhere in the error, so the message may say more around it.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST(WavFile, ATruncatedDataChunkKeepsTheWholeFrames) {
  std::vector<char> bytes = EncodeWav(TestAudio(WavFormat::kPcm24, 2));
  // A stereo 24-bit frame takes 6 bytes, so six frames are 36. Cutting 4 leaves 32: five whole
  // frames and 2 bytes that must be dropped.
  bytes.resize(bytes.size() - 4); // cuts into the last frame
  std::string error;
  const auto read = ParseWav(bytes, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Frames(), 5u);
}

TEST(WavFile, ReportsAMissingFile) {
  std::string error;
  EXPECT_FALSE(ReadWav("/nonexistent/in.wav", error));
  EXPECT_NE(error.find("cannot open /nonexistent/in.wav"), std::string::npos);
}

TEST(WavFile, WritesThroughAFileBesideTheTargetAndLeavesNoneBehind) {
  qm::test::TempFolder folder;
  const auto path = folder.Path() / "out.wav";
  std::string error;
  ASSERT_TRUE(WriteWav(path, TestAudio(WavFormat::kPcm24, 2), error)) << error;
  ASSERT_TRUE(WriteWav(path, TestAudio(WavFormat::kPcm16, 1), error)) << error; // replaces it
  const auto read = ReadWav(path, error);
  ASSERT_TRUE(read) << error;
  // The first file had two channels, so a single one proves that the second write took its place.
  EXPECT_EQ(read->channels.size(), 1u);
  // Exactly one directory entry means that no temporary file stayed beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);

  // The parent folder does not exist, and the write must fail with a message rather than create
  // it.
  EXPECT_FALSE(WriteWav(folder.Path() / "missing" / "out.wav", TestAudio(WavFormat::kPcm16, 1), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos);
}
