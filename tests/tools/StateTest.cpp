// State through the host's streams: what a project save keeps, read back however the host's stream
// behaves, and garbage refused without harm.
#include "BundleFixture.h"

#include "host/MemoryStream.h"

#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;
using qm::test::BundleTest;
using vst3host::MakeHostObject;
using vst3host::MemoryStream;

namespace {

// Sets values the way automation does, through a parameter flush.
void Automate(vst3host::Plugin& plugin, const std::vector<std::pair<ParamID, double>>& values) {
  // Every value becomes one point at sample offset 0. The zeroed ProcessData has no samples and no
  // buffers, so the call carries parameter changes alone. It holds a bare pointer to the changes,
  // which therefore have to outlive process().
  vst3host::ParameterChanges changes;
  for (const auto& [id, value] : values) changes.AddPoint(id, 0, value);
  ProcessData data{};
  data.inputParameterChanges = &changes;
  EXPECT_EQ(plugin.Processor()->process(data), kResultOk);
}

std::vector<char> SavedState(vst3host::Plugin& plugin) {
  // Both parts go into one stream, the component's bytes first and the controller's straight
  // after. A component restored from this result must therefore cope with bytes that follow its
  // own.
  auto stream = MakeHostObject<MemoryStream>();
  EXPECT_EQ(plugin.Component()->getState(stream.Get()), kResultOk);
  EXPECT_EQ(plugin.Controller()->getState(stream.Get()), kResultOk);
  return stream->Bytes();
}

// Values are read from the controller in the order of Parameters(), so two results can be compared
// position by position.
std::vector<double> AllValues(vst3host::Plugin& plugin) {
  std::vector<double> values;
  for (const auto& parameter : plugin.Parameters())
    values.push_back(plugin.Controller()->getParamNormalized(parameter.id));
  return values;
}

// Both ends of the normalized range, 0.0 and 1.0, appear among the values in between.
const std::vector<std::pair<ParamID, double>> kChangedValues = {
    {7, 0.8}, {3, 4.0 / 18.0}, {5, 0.0}, {18, 0.25}, {qm::test::kHostBypassId, 1.0}};

} // namespace

TEST_F(BundleTest, StateRestoresEveryValueWhateverTheStreamDoes) {
  // A maxBytesPerRead of 0 means no limit. In the last case the state starts at offset 5 and
  // arrives at most 3 bytes at a time, so the reader has to start at the current position and keep
  // reading until it has what it needs.
  const struct {
    const char* what;
    int prefixBytes;
    int maxBytesPerRead;
  } streams[] = {
      {"plain", 0, 0},
      {"one byte per read", 0, 1},
      {"state not at the start of the stream", 7, 0},
      {"both", 5, 3},
  };
  auto source = NewPlugin();
  ASSERT_TRUE(source);
  ASSERT_EQ(source->Setup(48000.0, 512), kResultOk);
  ASSERT_EQ(source->SetActive(true), kResultOk);
  Automate(*source, kChangedValues);
  const std::vector<char> saved = SavedState(*source);
  // Taken from the source rather than from kChangedValues, so the parameters that were not touched
  // are compared too.
  const std::vector<double> expected = AllValues(*source);
  ASSERT_EQ(expected.back(), 1.0) << "the host bypass is the last parameter and is on";

  for (const auto& s : streams) {
    auto restored = NewPlugin();
    ASSERT_TRUE(restored);
    std::vector<char> bytes(static_cast<std::size_t>(s.prefixBytes), 'x');
    bytes.insert(bytes.end(), saved.begin(), saved.end());
    // The order hosts use on project load: component, then the controller with the same bytes.
    for (auto* load : {+[](vst3host::Plugin&p, IBStream*st) { return p.Component()->setState(st); },
                       +[](vst3host::Plugin&p, IBStream*st) { return p.Controller()->setComponentState(st); }}) {
      // A new stream for each load, because the first load moves the read position.
      auto stream = MakeHostObject<MemoryStream>(bytes);
      stream->seek(s.prefixBytes, kIBSeekSet, nullptr);
      stream->LimitReadsTo(s.maxBytesPerRead);
      // The unary plus turned both lambdas into the same function pointer type, which the braced
      // list needs.
      EXPECT_EQ(load(*restored, stream.Get()), kResultOk) << s.what;
    }
    EXPECT_EQ(AllValues(*restored), expected) << s.what;
  }
}

TEST_F(BundleTest, BypassSurvivesSaveAndRestoreAsProcessorAndController) {
  for (double bypass : {1.0, 0.0}) {
    auto source = NewProcessingPlugin(48000.0, 512);
    ASSERT_TRUE(source);
    Automate(*source, {{qm::test::kHostBypassId, bypass}});
    auto stream = MakeHostObject<MemoryStream>();
    ASSERT_EQ(source->Component()->getState(stream.Get()), kResultOk);

    auto restored = NewPlugin();
    ASSERT_TRUE(restored);
    // The target starts from the opposite value; if it already matched, a restore that did nothing
    // would pass.
    Automate(*restored, {{qm::test::kHostBypassId, 1.0 - bypass}});
    // Saving left the position at the end of the stream.
    stream->seek(0, kIBSeekSet, nullptr);
    ASSERT_EQ(restored->Component()->setState(stream.Get()), kResultOk);
    // Checked before setComponentState is called, so the controller has to follow the component's
    // restore by itself.
    EXPECT_EQ(restored->Controller()->getParamNormalized(qm::test::kHostBypassId), bypass);
    stream->seek(0, kIBSeekSet, nullptr);
    ASSERT_EQ(restored->Controller()->setComponentState(stream.Get()), kResultOk);
    EXPECT_EQ(restored->Controller()->getParamNormalized(qm::test::kHostBypassId), bypass);
  }
}

TEST_F(BundleTest, BrokenStateNeverHarmsTheInstance) {
  const qm::test::OutputGuardOff guardOff;
  auto source = NewPlugin();
  ASSERT_TRUE(source);
  Automate(*source, kChangedValues);
  auto savedStream = MakeHostObject<MemoryStream>();
  ASSERT_EQ(source->Component()->getState(savedStream.Get()), kResultOk);
  const std::vector<char> valid = savedStream->Bytes();

  // A fixed seed gives the same noise in every run, so a failure can be repeated.
  std::mt19937 random(99);
  std::vector<char> noise(300);
  for (char& byte : noise) byte = static_cast<char>(random());
  // kRefusedUnchanged wants an error and the old values. kRefused wants an error but lets values
  // have changed before the data ran out. kAnything accepts either result. The range and
  // processing checks below apply to all three.
  enum class Expect { kRefusedUnchanged, kRefused, kAnything };
  const struct {
    const char* what;
    std::vector<char> bytes;
    Expect expect;
  } cases[] = {
      {"empty", {}, Expect::kRefusedUnchanged},
      {"three bytes", {1, 2, 3}, Expect::kRefusedUnchanged},
      {"values cut short", std::vector<char>(valid.begin(), valid.begin() + valid.size() / 2), Expect::kRefused},
      {"noise", noise, Expect::kAnything}, // without the chunk's magic it is read as a list of values
  };
  for (const auto& c : cases) {
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin);
    // Moves one parameter first, so that "unchanged" can be told from a reset to defaults.
    Automate(*plugin, {{7, 0.55}});
    const std::vector<double> before = AllValues(*plugin);
    auto stream = MakeHostObject<MemoryStream>(c.bytes);
    const tresult result = plugin->Component()->setState(stream.Get());
    if (c.expect != Expect::kAnything) {
      EXPECT_NE(result, kResultOk) << c.what;
    }
    if (c.expect == Expect::kRefusedUnchanged) {
      EXPECT_EQ(AllValues(*plugin), before) << c.what;
    }
    // Written as two comparisons that must hold, so NaN fails as well.
    for (double value : AllValues(*plugin)) EXPECT_TRUE(value >= 0.0 && value <= 1.0) << c.what << ": " << value;
    // The instance still works afterwards.
    ASSERT_EQ(plugin->Setup(48000.0, 256), kResultOk);
    ASSERT_EQ(plugin->SetActive(true), kResultOk);
    // One block is processed even after a restore that stopped halfway; success and finite output
    // are both required.
    vst3host::AudioBlock block(2, 2, 256);
    qm::test::FillInput(block, 256, 0);
    EXPECT_EQ(block.Process(*plugin->Processor(), 256), kResultOk) << c.what;
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(block.Output(ch, i))) << c.what;
  }
}
