// Construction and destruction of the plug-in object: start values, the environment switch, the timer.
#include "DelayFixture.h"
#include "ScopedEnvironment.h"

#include "SmallFiles.h"
#include "UpdateFeed.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

TEST_F(DelayTest, ANewObjectStartsAtItsDefaults) {
  EXPECT_EQ(delay->GetAccentIndex(), 5);
  EXPECT_EQ(delay->GetAudioShared().inputMode, InputMode::kAuto);
  EXPECT_EQ(delay->GetAudioShared().publishedTempo, 120.0);
  EXPECT_FALSE(delay->GetAudioShared().tapPending);
  EXPECT_EQ(Value(kSync), 1.0);
  EXPECT_EQ(Value(kLink), 1.0);
  EXPECT_EQ(Value(kBypass), 0.0);
  EXPECT_EQ(Value(kPingPong), 0.0);
  EXPECT_EQ(Value(kTap), 0.0);
  EXPECT_EQ(Value(kFeedback), 30.0);
  EXPECT_EQ(Value(kWobble), 100.0);
  EXPECT_EQ(Value(kMix), 100.0);
  EXPECT_EQ(Value(kOutput), 0.0);
  EXPECT_FALSE(delay->GetBypassed());
}

// Hosts may announce any block size: the set-up succeeds without allocating for it, and blocks up to
// and beyond the scratch size are processed (under the address sanitizer: nothing is written past a
// buffer). Rates below 1 Hz are refused.
TEST_F(DelayTest, AbsurdSetUpsAreRefusedOrProcessedSafely) {
  ASSERT_EQ(component->initialize(host.Get()), Steinberg::kResultOk);
  using Steinberg::Vst::ProcessSetup;
  for (const double rate : {0.0, 1e-320, 0.5, -48000.0}) {
    ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, rate};
    EXPECT_EQ(processor->setupProcessing(setup), Steinberg::kResultFalse) << rate;
  }
  for (const Steinberg::int32 announced : {Steinberg::int32(1) << 26, std::numeric_limits<Steinberg::int32>::max()}) {
    ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample64, announced, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), Steinberg::kResultOk) << announced;
    ASSERT_EQ(component->setActive(true), Steinberg::kResultOk);
    processor->setProcessing(true);
    vst3host::AudioBlock block(2, 2, 70000, Steinberg::Vst::kSample64);
    for (const int frames : {512, 70000}) {
      block.SetInput(0, 0, 0.5);
      ASSERT_EQ(block.Process(*processor.Get(), frames), Steinberg::kResultOk);
      for (int i = 0; i < frames; i += 997) ASSERT_TRUE(std::isfinite(block.Output(1, i))) << frames << " " << i;
    }
    processor->setProcessing(false);
    component->setActive(false);
  }
}

// An instance built on demand, so that the environment is set before the plug-in object is.
class GuardProbe : public DelayTest {
public:
  GuardProbe() { StartProcessing(); }
  void TestBody() override {}

  // A not-a-number input sample reaches the output only while the output guard is off.
  bool NanPassesThrough() {
    vst3host::AudioBlock block(2, 2, 512, Steinberg::Vst::kSample64);
    block.SetInput(0, 10, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(block.Process(*processor.Get(), 512), Steinberg::kResultOk);
    return std::isnan(block.Output(0, 10));
  }
};

TEST(QuellmoorDelayLifecycle, TheOutputGuardIsOffOnlyForExactlyOff) {
  struct Case {
    const char* value; // null: variable absent
    bool enabled;
  } cases[] = {{"off", false}, {"OFF", true}, {"0", true}, {"", true}, {nullptr, true}, {"off ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(absent)");
    const qm::test::ScopedEnvironment environment("PELLOQUINE_OUTPUT_GUARD", c.value);
    GuardProbe probe;
    EXPECT_EQ(probe.NanPassesThrough(), !c.enabled);
    setenv("PELLOQUINE_OUTPUT_GUARD", "off", 1);
    EXPECT_EQ(probe.NanPassesThrough(), !c.enabled) << "read once, at construction";
  }
}

TEST(QuellmoorDelayLifecycle, DestructionStopsTheRunningIdleTimerPromptly) {
  std::optional<QuellmoorDelay> delay;
  {
    std::lock_guard lock(iplug::UiLock()); // as the factory holds it
    delay.emplace(iplug::InstanceInfo{});
    delay->StartIdleTimer();
  }
  std::this_thread::sleep_for(50ms); // the timer ticks meanwhile
  const auto start = std::chrono::steady_clock::now();
  {
    std::lock_guard lock(iplug::UiLock()); // as the final release holds it
    delay.reset();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(QuellmoorDelayLifecycle, AnnouncesANewerVersionFromTheSharedCacheAtConstruction) {
  namespace updates = pelloquine::updates;
  const auto cache = updates::MakerDataFolder() / "updates.json";
  std::filesystem::create_directories(cache.parent_path());
  const std::string newerFeed = R"({"quellmoor-delay":{"version":"9.0.0","page":"/quellmoor-delay"}})";
  ASSERT_TRUE(
      updates::WriteFileAtomically(cache, updates::FormatCacheText({updates::CurrentUnixSeconds(), newerFeed})));

  std::lock_guard lock(iplug::UiLock());
  {
    QuellmoorDelay delay{iplug::InstanceInfo{}};
    const auto info = delay.GetUpdateCheck()->Info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "9.0.0");
  }
  std::filesystem::remove(cache);
}
