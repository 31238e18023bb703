// Shared set-up of the host-level tests: the shipped bundle loaded through our own host, fresh
// instances in the states hosts put them in, and a test signal.
#pragma once

#include "host/AudioBlock.h"
#include "host/Module.h"
#include "host/Plugin.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace qm::test {

inline constexpr const char* kBundlePath = QM_BUNDLE_PATH;
inline constexpr Steinberg::Vst::ParamID kHostBypassId = 65536;
inline constexpr int kParameterCount = 20; // 19 of the plug-in's own plus the host bypass

class BundleTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    mModule = vst3host::Module::Open(kBundlePath, error);
    ASSERT_TRUE(mModule) << error;
  }

  // Created and, unless asked otherwise, initialised.
  std::unique_ptr<vst3host::Plugin> NewPlugin(bool initialize = true) {
    std::string error;
    auto plugin = vst3host::Plugin::Create(*mModule, error);
    if (!plugin) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    if (initialize) {
      EXPECT_EQ(plugin->Initialize(), Steinberg::kResultOk);
    }
    return plugin;
  }

  // Initialised, set up, active and processing, as a host leaves it before the first process call.
  std::unique_ptr<vst3host::Plugin> NewProcessingPlugin(double sampleRate, int maxBlock,
                                                        Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                                                        Steinberg::int32 processMode = Steinberg::Vst::kRealtime) {
    auto plugin = NewPlugin();
    if (!plugin) return nullptr;
    EXPECT_EQ(plugin->Setup(sampleRate, maxBlock, sampleSize, processMode), Steinberg::kResultOk);
    EXPECT_EQ(plugin->SetActive(true), Steinberg::kResultOk);
    EXPECT_EQ(plugin->SetProcessing(true), Steinberg::kResultOk);
    return plugin;
  }

  std::unique_ptr<vst3host::Module> mModule;
};

// The output guard turns a processing fault into the block's dry input, so a test that checks that
// the output stays finite builds its instances with the guard off while one of these lives.
class OutputGuardOff {
private:
  ScopedEnvironment mVariable{"PELLOQUINE_OUTPUT_GUARD", "off"};
};

// A plucked-looking test signal: decaying tones plus a little deterministic noise, different per channel.
inline double TestSignal(int channel, long frame) {
  const double t = static_cast<double>(frame % 24000) / 48000.0;
  const double tone = std::sin(2.0 * 3.141592653589793 * (220.0 + 110.0 * channel) * t) * std::exp(-6.0 * t);
  const auto hash = static_cast<unsigned>(frame * 2654435761u + static_cast<unsigned>(channel) * 40503u);
  const double noise = static_cast<double>(hash % 2001) / 1000.0 - 1.0;
  return 0.5 * tone + 0.02 * noise;
}

inline void FillInput(vst3host::AudioBlock& block, int frames, long firstFrame) {
  for (int c = 0; c < block.InputChannels(); ++c)
    for (int i = 0; i < frames; ++i) block.SetInput(c, i, TestSignal(c, firstFrame + i));
}

} // namespace qm::test
