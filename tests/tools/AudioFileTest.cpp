// Audio files for the renderer: every encoding libsndfile reads comes in, the extension picks the
// output format, and what cannot be read or written is refused with a message that says why.
#include "AudioFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

using namespace qmrender;

namespace {

// Six frames that include zero and negative full scale. +1.0 is left out because integer PCM stops
// one step short of it, which would add a clipping error to the comparison.
Audio ExtremeValues(int channels) {
  Audio audio;
  audio.sampleRateHz = 44100;
  const std::vector<double> samples = {0.0, 0.5, -0.5, 0.999, -1.0, 0.123456};
  for (int c = 0; c < channels; ++c) {
    audio.channels.push_back(samples);
    // Further channels are halved and inverted, so -1.0 becomes 0.5. Swapped or duplicated
    // channels therefore fail the sample comparison.
    for (double& sample : audio.channels.back()) sample *= c == 0 ? 1.0 : -0.5;
  }
  return audio;
}

// Long enough for a lossy encoder to settle; the channels differ in pitch.
Audio Tones(int channels) {
  Audio audio;
  audio.sampleRateHz = 48000;
  for (int c = 0; c < channels; ++c) {
    // Half a second at 48 kHz. The first channel is a 440 Hz sine and the second 660 Hz, both at
    // half scale, which leaves a lossy codec headroom to overshoot.
    audio.channels.emplace_back(24000);
    for (std::size_t i = 0; i < 24000; ++i)
      audio.channels.back()[i] = 0.5 * std::sin(2.0 * std::numbers::pi * (440.0 + 220.0 * c) * i / 48000.0);
  }
  return audio;
}

// Fixtures in formats the renderer reads but does not write.
void WriteFixture(const std::filesystem::path& path, int format, const Audio& audio) {
  // Goes straight to libsndfile, so the reader is tested against files that its own writer did not
  // make. The assertions here leave only this helper; the calling test carries on after a failure.
  SF_INFO info{};
  info.samplerate = static_cast<int>(audio.sampleRateHz);
  info.channels = static_cast<int>(audio.channels.size());
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  for (std::size_t i = 0; i < audio.Frames(); ++i) {
    // libsndfile takes interleaved samples while Audio keeps one vector per channel, so each frame
    // is gathered across the channels first.
    std::vector<double> frame;
    for (const auto& channel : audio.channels) frame.push_back(channel[i]);
    sf_writef_double(file, frame.data(), 1);
  }
  // Closing completes the file, so its result is checked before a test reads the file back.
  ASSERT_EQ(sf_close(file), 0);
}

// Asks libsndfile for the container and encoding without going through ReadAudioFile. Returns 0
// when the file cannot be opened, which equals none of the formats the tests expect.
int FormatOf(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return 0;
  sf_close(file);
  return info.format;
}

// Root of the mean square, about 0.354 for a sine of amplitude 0.5. The input must not be empty,
// as the sum is divided by its size.
double Rms(const std::vector<double>& samples) {
  double sum = 0.0;
  for (double sample : samples) sum += sample * sample;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Compares the shapes first, because the loops index the read audio by the original's dimensions.
// The first sample out of tolerance ends the helper, so a bad file gives one message instead of
// thousands.
void ExpectSamplesNear(const Audio& read, const Audio& original, double tolerance) {
  ASSERT_EQ(read.channels.size(), original.channels.size());
  ASSERT_EQ(read.Frames(), original.Frames());
  for (std::size_t c = 0; c < original.channels.size(); ++c)
    for (std::size_t i = 0; i < original.Frames(); ++i)
      ASSERT_NEAR(read.channels[c][i], original.channels[c][i], tolerance) << "channel " << c << " sample " << i;
}

} // namespace

// Tolerances follow the encoding. Integer formats get about two quantisation steps: 2/32768 is
// roughly 0.00006 for 16 bits, and 1e-9 covers two steps of 32 bits. Float gets 1e-7, above the
// rounding error of a double stored as a float in this range.
TEST(AudioFile, ReadsEveryEncodingWithinItsResolution) {
  const struct {
    const char* name;
    int format;
    double tolerance;
  } cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2.0 / 32768},
      {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2.0 / 8388608},
      {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1e-9},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-7},
      {"extensible-float.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1e-7},
      {"extensible-pcm24.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2.0 / 8388608},
      {"pcm16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2.0 / 32768},
      {"pcm24.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 2.0 / 8388608},
      {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2.0 / 32768},
      {"pcm24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2.0 / 8388608},
  };
  const qm::test::TempFolder folder;
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " channel(s)");
      // The channel count goes in front of the name, as in "2pcm16.wav", so the mono and stereo
      // files stay apart and the extension is untouched.
      const auto path = folder.Path() / (std::to_string(channels) + c.name);
      const Audio original = ExtremeValues(channels);
      WriteFixture(path, c.format, original);
      std::string error;
      const auto read = ReadAudioFile(path, error);
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(read->sampleRateHz, 44100u);
      ExpectSamplesNear(*read, original, c.tolerance);
    }
  }
}

// Writes with the code under test, then checks the result twice: the format as libsndfile reports
// it, and the audio as ReadAudioFile returns it. The upper-case row shows that the extension's
// case does not matter.
TEST(AudioFile, WritesTheFormatTheExtensionNames) {
  const struct {
    const char* name;
    int format;
    double tolerance; // negative: lossy, compared by level only
  } cases[] = {
      {"out.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1e-7},
      {"out.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1e-7},
      {"OUT.AIF", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 1e-7},
      {"out.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2.0 / 8388608},
      {"out.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1.0},
      {"out.oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1.0},
  };
  const qm::test::TempFolder folder;
  for (const auto& c : cases) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " channel(s)");
      const auto path = folder.Path() / (std::to_string(channels) + c.name);
      const Audio original = Tones(channels);
      std::string error;
      ASSERT_TRUE(WriteAudioFile(path, original, error)) << error;
      // Checked apart from the samples, since a file in the wrong format could still read back
      // with the right audio.
      EXPECT_EQ(FormatOf(path), c.format);
      const auto read = ReadAudioFile(path, error);
      ASSERT_TRUE(read) << error;
      EXPECT_EQ(read->sampleRateHz, 48000u);
      if (c.tolerance >= 0.0) {
        ExpectSamplesNear(*read, original, c.tolerance);
      } else {
        // A lossy codec changes individual samples, so only the channel count, the length and each
        // channel's level are compared. The level may differ by 5 %, about 0.018 for these tones.
        ASSERT_EQ(read->channels.size(), original.channels.size());
        EXPECT_EQ(read->Frames(), original.Frames());
        for (std::size_t ch = 0; ch < original.channels.size(); ++ch)
          EXPECT_NEAR(Rms(read->channels[ch]), Rms(original.channels[ch]), 0.05 * Rms(original.channels[ch]));
      }
    }
  }
}

TEST(AudioFile, FloatKeepsEverySampleWhileOtherFormatsClipAndSilenceNonFiniteOnes) {
  const qm::test::TempFolder folder;
  Audio audio;
  // Values beyond full scale, a NaN and both infinities, with 0.25 as an ordinary sample that must
  // come through either way.
  audio.channels = {{2.0, -3.0, std::nan(""), INFINITY, -INFINITY, 0.25}};
  std::string error;
  ASSERT_TRUE(WriteAudioFile(folder.Path() / "out.wav", audio, error)) << error;
  auto read = ReadAudioFile(folder.Path() / "out.wav", error);
  ASSERT_TRUE(read) << error;
  // Exact comparison works here because 2 and -3 have exact float representations.
  EXPECT_EQ(read->channels[0][0], 2.0);
  EXPECT_EQ(read->channels[0][1], -3.0);
  EXPECT_TRUE(std::isnan(read->channels[0][2]));

  ASSERT_TRUE(WriteAudioFile(folder.Path() / "out.flac", audio, error)) << error;
  read = ReadAudioFile(folder.Path() / "out.flac", error);
  ASSERT_TRUE(read) << error;
  // Finite values clip to the nearest limit, while NaN and both infinities become silence, so
  // infinity does not turn into full scale. The largest 24-bit value is 8388607/8388608, which the
  // tolerance accepts as 1.0.
  const std::vector<double> expected = {1.0, -1.0, 0.0, 0.0, 0.0, 0.25};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(read->channels[0][i], expected[i], 2.0 / 8388608) << i;
}

TEST(AudioFile, RefusesWhatItCannotReadOrWriteWithAClearReason) {
  const qm::test::TempFolder folder;
  std::string error;
  Audio threeChannels = ExtremeValues(3);
  WriteFixture(folder.Path() / "three.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, threeChannels);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // reader opens it.
  std::ofstream(folder.Path() / "text.wav") << "not audio at all, just some text that is long enough to look at\n";
  const struct {
    std::filesystem::path path;
    std::string message;
  } unreadable[] = {
      {folder.Path() / "three.wav", "three.wav: 3-channel files are not supported (use mono or stereo)"},
      {folder.Path() / "text.wav", "cannot read " + (folder.Path() / "text.wav").string() + ": "},
      {"/nonexistent/in.wav", "cannot read /nonexistent/in.wav: "},
  };
  for (const auto& c : unreadable) {
    EXPECT_FALSE(ReadAudioFile(c.path, error)) << c.path;
    // Searches for a part of the message, because the rows ending in a colon are followed by a
    // reason whose wording is not fixed here.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }

  const struct {
    std::filesystem::path path;
    std::string message;
  } unwritable[] = {
      {folder.Path() / "out.mp4", "cannot tell the format of " + (folder.Path() / "out.mp4").string()},
      {folder.Path() / "out", "cannot tell the format"},
      {folder.Path() / "missing" / "out.wav", "cannot write " + (folder.Path() / "missing" / "out.wav").string()},
  };
  for (const auto& c : unwritable) {
    EXPECT_FALSE(WriteAudioFile(c.path, ExtremeValues(2), error)) << c.path;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // An unknown extension must be refused without leaving a file at the target.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.mp4"));
}

TEST(AudioFile, ATruncatedFileKeepsItsWholeFrames) {
  const qm::test::TempFolder folder;
  const auto path = folder.Path() / "cut.wav";
  WriteFixture(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, ExtremeValues(2));
  // A 24-bit stereo frame takes 6 bytes, so the six frames fill 36. Cutting 4 leaves 32: five
  // whole frames and 2 stray bytes, while the header still announces all six.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4); // cuts into the last frame
  std::string error;
  const auto read = ReadAudioFile(path, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->Frames(), 5u);
}

TEST(AudioFile, WritesThroughAFileBesideTheTargetAndLeavesNoneBehind) {
  const qm::test::TempFolder folder;
  const auto path = folder.Path() / "out.wav";
  std::string error;
  ASSERT_TRUE(WriteAudioFile(path, ExtremeValues(2), error)) << error;
  // The second write is mono, so reading one channel back proves that the new content replaced the
  // stereo file.
  ASSERT_TRUE(WriteAudioFile(path, ExtremeValues(1), error)) << error; // replaces it
  const auto read = ReadAudioFile(path, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->channels.size(), 1u);
  // Counts the folder's entries; exactly one means that only the target remains after both writes.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
            1);
}

TEST(AudioFile, FloatWavCarriesTheCompleteExtensibleFormatChunk) {
  const qm::test::TempFolder folder;
  const auto path = folder.Path() / "out.wav";
  std::string error;
  ASSERT_TRUE(WriteAudioFile(path, Tones(2), error)) << error;
  std::ifstream file(path, std::ios::binary);
  // Covers the 12-byte RIFF header, the 8-byte chunk header and the format fields up to the
  // extension size at offset 36. A shorter file makes the read fail, which the assertion below
  // catches.
  unsigned char header[40] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  ASSERT_TRUE(file);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header + 12), 4), "fmt ");
  EXPECT_EQ(header[16], 40) << "fmt chunk size";
  // WAV fields are little-endian, so the low byte comes first: 0xFE and 0xFF combine to 0xFFFE.
  EXPECT_EQ(header[20] | header[21] << 8, 0xFFFE) << "extensible tag";
  // The sizes must agree: 16 bytes of basic fields, 2 for this size field and 22 of extension make
  // the 40 checked above.
  EXPECT_EQ(header[36] | header[37] << 8, 22) << "extension size";
}

TEST(AudioFile, SoxReadsEveryWrittenFormatWithoutWarnings) {
  // The shell's exit status tells whether sox is there; without it the test is skipped, not
  // failed.
  if (std::system("command -v sox >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "sox is not installed (scripts/install-deps.sh installs it)";
  const qm::test::TempFolder folder;
  for (const char* name : {"out.wav", "out.aiff", "out.flac", "out.ogg"}) {
    SCOPED_TRACE(name);
    const auto path = folder.Path() / name;
    const auto messages = folder.Path() / "sox.txt";
    std::string error;
    ASSERT_TRUE(WriteAudioFile(path, Tones(2), error)) << error;
    // -V2 shows warnings and errors only. Sox 14.4 reads the standard 40-byte extensible header of
    // float WAV and then looks for a second extension size; that one false alarm is no fault of the file.
    const std::string command = "sox -V2 '" + path.string() +
                                "' -n 2>&1 | grep -E 'WARN|FAIL' |"
                                " grep -v 'wav: wave header missing extended part of fmt chunk' > '" +
                                messages.string() + "'";
    // The status is of no use here: a pipeline reports its last command, and grep returns nonzero
    // when it prints no lines, which is the good case. The verdict comes from the captured text.
    std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(messages).rdbuf();
    EXPECT_EQ(text.str(), "");
    // A second run without a pipe gives sox's own exit status, which the first run hid behind
    // grep.
    EXPECT_EQ(std::system(("sox -V1 '" + path.string() + "' -n 2>/dev/null").c_str()), 0);
  }
}
