// The renderer against the shipped bundle: the demo goes through, parameters are set by title, and
// mistakes are explained.
#include "BundleFixture.h"
#include "DemoSignal.h"
#include "Renderer.h"
#include "SignalMeasure.h"
#include "TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

using namespace qmrender;

namespace {

// Settings are title and value pairs in the order given. The tail limit set here is what the demo
// test's upper bound on frames relies on, so change the two together; tests that need another
// rate, block size or tail overwrite the fields afterwards.
RenderOptions OptionsFor(std::vector<std::pair<std::string, std::string>> settings = {}) {
  RenderOptions options;
  options.bundle = qm::test::kBundlePath;
  options.settings = std::move(settings);
  options.maxTailSeconds = 2.0;
  return options;
}

} // namespace

TEST(Renderer, RendersTheDemoWithATailAndReportsProgress) {
  // Named so that it lives until the test ends; an unnamed temporary would be gone before Render
  // runs.
  const qm::test::OutputGuardOff guardOff;
  const Audio dry = MakeDemoSignal();
  std::string error;
  double lastProgress = 0.0;
  // "note l" is in lower case on purpose: the title "Note L" must be found whatever its case.
  const auto wet = Render(OptionsFor({{"Feedback", "50"}, {"note l", "1/8D"}}), dry, error,
                          [&](double fraction) { lastProgress = fraction; });
  ASSERT_TRUE(wet) << error;
  // Starting from 0.0, this fails both when the callback never runs and when the last report stops
  // short of the end.
  EXPECT_EQ(lastProgress, 1.0);
  EXPECT_EQ(wet->sampleRateHz, 48000u);
  ASSERT_EQ(wet->channels.size(), 2u);
  EXPECT_GT(wet->Frames(), dry.Frames());
  // The tail may add at most the 2.0 seconds from OptionsFor, 96000 frames at 48000 Hz, and 512
  // frames of allowance.
  EXPECT_LE(wet->Frames(), dry.Frames() + 2 * 48000 + 512);
  for (const auto& channel : wet->channels)
    for (double sample : channel) ASSERT_TRUE(std::isfinite(sample));

  // The demo is audible, and its echoes ring on after it ends.
  EXPECT_GT(qm::test::Peak(dry.channels[0], 0, dry.Frames()), 0.1);
  // The search starts where the dry signal ends, so only the tail can satisfy it.
  EXPECT_GT(qm::test::Peak(wet->channels[0], dry.Frames(), wet->Frames()), 0.01);
}

TEST(Renderer, MonoFilesComeOutInStereoAtTheRequestedRate) {
  Audio mono = MakeDemoSignal(44100);
  mono.channels.resize(1);
  RenderOptions options = OptionsFor();
  // The rate is applied without resampling: the frame count below stays that of the 44100 Hz
  // input, so 44100 frames, one second going in, last about 0.46 seconds coming out. The zero tail
  // is what lets the counts be compared for equality.
  options.sampleRateHz = 96000.0;
  options.blockSize = 1;
  options.maxTailSeconds = 0.0;
  std::string error;
  const auto wet = Render(options, mono, error);
  ASSERT_TRUE(wet) << error;
  EXPECT_EQ(wet->sampleRateHz, 96000u);
  ASSERT_EQ(wet->channels.size(), 2u);
  EXPECT_EQ(wet->Frames(), mono.Frames());
}

TEST(Renderer, ExplainsUnknownParametersAndValues) {
  const Audio dry = MakeDemoSignal();
  // Each message is searched for as a part of the error, so text around it may change. The first
  // one also pins the order in which the titles are listed after an unknown name.
  const struct {
    std::pair<std::string, std::string> setting;
    const char* message;
  } cases[] = {
      {{"Loudness", "5"}, "the plug-in has no parameter \"Loudness\"; it has: \"Bypass\" \"Time L\""},
      {{"Note L", "1/5"}, "\"1/5\" is not a value of \"Note L\""},
      {{"Sync", "maybe"}, "\"maybe\" is not a value of \"Sync\""},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a message left by the previous case cannot satisfy this
    // one.
    std::string error;
    EXPECT_FALSE(Render(OptionsFor({c.setting}), dry, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Renderer, CommandLineWritesTheDemoAndItsRenderedWav) {
  qm::test::TempFolder folder;
  const std::string dry = (folder.Path() / "dry.wav").string();
  const std::string wet = (folder.Path() / "wet.wav").string();
  const std::string tool = QM_RENDER_PATH;
  // The second command reads the file written here, hence ASSERT. The single quotes keep a path
  // with spaces together as one argument for the shell.
  ASSERT_EQ(std::system(("'" + tool + "' --demo '" + dry + "'").c_str()), 0);
  ASSERT_EQ(std::system(("'" + tool + "' '" + qm::test::kBundlePath + "' '" + dry + "' '" + wet +
                         "' --set Feedback=40 --block 333 --tail 1")
                            .c_str()),
            0);
  std::string error;
  const auto read = ReadAudioFile(wet, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->channels.size(), 2u);
  EXPECT_GT(read->Frames(), MakeDemoSignal().Frames());
  // An output file already exists from the run above, so the exit status is the evidence here, not
  // the file.
  EXPECT_NE(std::system(
                ("'" + tool + "' '" + qm::test::kBundlePath + "' /nonexistent.wav '" + wet + "' 2>/dev/null").c_str()),
            0);
}

TEST(RendererTool, ReadsAnyInputFormatAndWritesTheFormatTheOutputNames) {
  const qm::test::TempFolder folder;
  const std::string tool = QM_RENDER_PATH;
  // Input and output extensions are paired so that one case keeps the format and two change it.
  const struct {
    const char* dry;
    const char* wet;
  } cases[] = {{"dry.flac", "wet.flac"}, {"dry.aiff", "wet.wav"}, {"dry.wav", "wet.ogg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wet);
    const std::string dry = (folder.Path() / c.dry).string();
    const std::string wet = (folder.Path() / c.wet).string();
    ASSERT_EQ(std::system(("'" + tool + "' --demo '" + dry + "'").c_str()), 0);
    ASSERT_EQ(
        std::system(("'" + tool + "' '" + qm::test::kBundlePath + "' '" + dry + "' '" + wet + "' --tail 1 2>/dev/null")
                        .c_str()),
        0);
    std::string error;
    const auto read = ReadAudioFile(wet, error);
    ASSERT_TRUE(read) << error;
    // Only the shape is checked; a lossy format would not give back the same samples.
    EXPECT_EQ(read->channels.size(), 2u);
    EXPECT_GT(read->Frames(), MakeDemoSignal().Frames());
  }
}

TEST(RendererTool, HelpPrintsTheUsageAndSucceeds) {
  const qm::test::TempFolder folder;
  const std::string printed = (folder.Path() / "help.txt").string();
  // Only standard output is redirected, so usage text sent to standard error would leave the file
  // empty and the comparison below would fail.
  ASSERT_EQ(std::system(("'" + std::string(QM_RENDER_PATH) + "' --help > '" + printed + "'").c_str()), 0);
  std::string firstLine;
  std::getline(std::ifstream(printed), firstLine);
  EXPECT_EQ(firstLine, "usage: qm-render --demo OUT [--rate HZ]");
}

namespace {

// Width and height from a PNG's header chunk; 0 x 0 when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type, then
  // width at offset 16 and height at offset 20.
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A missing or short file leaves the stream in a failed state, so the zeroed rest of the buffer
  // is never taken for a size.
  if (!file || std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return {0, 0};
  // Each byte is widened before the shift, since a byte of 0x80 or more moved up 24 bits would not
  // fit a signed int. Example: 00 00 03 E8 gives 3 * 256 + 232 = 1000.
  auto bigEndian = [&](int at) {
    return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 | header[at + 3];
  };
  return {bigEndian(16), bigEndian(20)};
}

} // namespace

TEST(RendererTool, DrawsTheEditorIntoAPngWithoutADisplay) {
  const qm::test::TempFolder folder;
  const std::string tool = QM_RENDER_PATH;
  // Sizes are the 1000 x 456 editor times the scale; 1.5 gives 1500 x 684 and covers a fractional
  // factor.
  const struct {
    const char* scale;
    std::pair<uint32_t, uint32_t> size;
  } cases[] = {{"1", {1000, 456}}, {"2", {2000, 912}}, {"1.5", {1500, 684}}};
  for (const auto& c : cases) {
    const std::string png = (folder.Path() / (std::string("editor-") + c.scale + ".png")).string();
    // The variable is removed for the child process only, so this test process keeps its own
    // display setting.
    ASSERT_EQ(std::system(("env -u DISPLAY '" + tool + "' --editor-png '" + png + "' --scale " + c.scale).c_str()), 0);
    EXPECT_EQ(PngSize(png), c.size) << "scale " << c.scale;
  }
  EXPECT_NE(std::system(("'" + tool + "' --editor-png /nonexistent/editor.png 2>/dev/null").c_str()), 0);
}
