// Construction and destruction of the plug-in object: start values, the environment switch, the timer.
#include "DelayFixture.h"

#include "SmallFiles.h"
#include "UpdateFeed.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;

TEST_F(DelayTest, ANewObjectStartsAtItsDefaults) {
  EXPECT_EQ(delay->GetAccentIndex(), 5);
  EXPECT_EQ(delay->GetInputMode(), 0);
  EXPECT_EQ(delay->GetPublishedTempo(), 120.0);
  EXPECT_FALSE(delay->TapPending());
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
      for (int i = 0; i < frames; i += 997)
        ASSERT_TRUE(std::isfinite(block.Output(1, i))) << frames << " " << i;
    }
    processor->setProcessing(false);
    component->setActive(false);
  }
}

TEST(QuellmoorDelayLifecycle, TheOutputGuardIsOffOnlyForExactlyOff) {
  struct Case {
    const char* value; // null: variable absent
    bool enabled;
  } cases[] = {{"off", false}, {"OFF", true}, {"0", true}, {"", true}, {nullptr, true}, {"off ", true}};
  for (const auto& c : cases) {
    if (c.value)
      setenv("PELLOQUINE_OUTPUT_GUARD", c.value, 1);
    else
      unsetenv("PELLOQUINE_OUTPUT_GUARD");
    std::lock_guard lock(iplug::UiLock());
    QuellmoorDelay delay{iplug::InstanceInfo{}};
    EXPECT_EQ(delay.OutputGuardEnabled(), c.enabled) << (c.value ? c.value : "(absent)");
    setenv("PELLOQUINE_OUTPUT_GUARD", "off", 1);
    EXPECT_EQ(delay.OutputGuardEnabled(), c.enabled); // read once, at construction
  }
  unsetenv("PELLOQUINE_OUTPUT_GUARD");
}

TEST(QuellmoorDelayLifecycle, DestructionStopsTheRunningIdleTimerPromptly) {
  std::optional<QuellmoorDelay> delay;
  {
    std::lock_guard lock(iplug::UiLock()); // as the factory holds it
    delay.emplace(iplug::InstanceInfo{});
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
  ASSERT_TRUE(updates::WriteFileAtomically(cache, updates::FormatCacheText({updates::CurrentUnixSeconds(), newerFeed})));

  std::lock_guard lock(iplug::UiLock());
  {
    QuellmoorDelay delay{iplug::InstanceInfo{}};
    const auto info = delay.GetUpdateCheck()->Info();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, "9.0.0");
  }
  std::filesystem::remove(cache);
}
