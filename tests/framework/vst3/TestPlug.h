// A three-parameter effect on the VST3 wrapper that records what reaches it, and a fixture that holds
// it the way a host does.
#pragma once

#include "IPlugVST3.h"
#include "UiLock.h"

#include "host/AudioBlock.h"
#include "host/ComPtr.h"
#include "host/ComponentHandler.h"
#include "host/HostApplication.h"
#include "host/RefCounted.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Appends the parts; "text" + std::string would trip a false GCC 12 warning at -O3.
template <typename... Parts>
std::string Line(const Parts&... parts) {
  std::string line;
  (line += ... += parts);
  return line;
}

class TestPlug : public iplug::IPlugVST3 {
public:
  static constexpr int kGain = 0, kSwitch = 1, kChoice = 2;

  TestPlug() : IPlugVST3({}, iplug::Config{.nParams = 3, .channelIOStr = "1-1 1-2 2-2"}) {
    GetParam(kGain)->InitDouble("Gain", 0, -24, 24, 0.1, "dB");
    GetParam(kSwitch)->InitBool("Switch", false);
    GetParam(kChoice)->InitEnum("Choice", 1, 4);
    for (int i = 0; i < 4; ++i) GetParam(kChoice)->SetDisplayText(i, Line("c", std::to_string(i)).c_str());
  }
  ~TestPlug() override { StopIdleTimer(); }

  struct Block {
    int frames, connectedIn, connectedOut;
  };

  // Multiplies every sample by `factor` (2 unless a test changes it), so that processing is told apart
  // from the bypass copy.
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override {
    blocks.push_back({nFrames, NChannelsConnected(iplug::ERoute::kInput), NChannelsConnected(iplug::ERoute::kOutput)});
    for (int c = 0; c < MaxNChannels(iplug::ERoute::kOutput); ++c)
      for (int i = 0; i < nFrames; ++i) outputs[c][i] = factor * inputs[c][i];
  }
  void OnParamChange(int idx, iplug::EParamSource source, int offset) override {
    changes.push_back(
        Line("change ", std::to_string(idx), " src ", std::to_string(source), " @", std::to_string(offset)));
  }
  void OnReset() override {
    ++resets;
    if (onReset) onReset();
  }
  void OnIdle() override {
    if (onIdle) onIdle();
  }

  std::vector<Block> blocks;
  std::vector<std::string> changes;
  int resets = 0;
  double factor = 2.0;
  std::function<void()> onIdle;
  std::function<void()> onReset;
};

// Holds the UI lock for the whole test, as if every call came from the host's UI thread, so that the
// plug-in's own idle timer thread stays out of the way.
class WrapperTest : public testing::Test {
protected:
  WrapperTest() {
    plug = new TestPlug;
    component = vst3host::ComPtr<Steinberg::Vst::IComponent>::Adopt(static_cast<Steinberg::Vst::IComponent*>(plug));
    processor = vst3host::QueryInterface<Steinberg::Vst::IAudioProcessor>(component.Get());
    controller = vst3host::QueryInterface<Steinberg::Vst::IEditController>(component.Get());
  }

  // initialize, component handler, set-up for rate and block, active and processing.
  void StartProcessing(double sampleRate = 48000, int maxBlock = 512,
                       Steinberg::int32 sampleSize = Steinberg::Vst::kSample32) {
    ASSERT_EQ(component->initialize(host.Get()), Steinberg::kResultOk);
    ASSERT_EQ(controller->setComponentHandler(handler.Get()), Steinberg::kResultOk);
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, sampleSize, maxBlock, sampleRate};
    ASSERT_EQ(processor->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_EQ(component->setActive(true), Steinberg::kResultOk);
    ASSERT_EQ(processor->setProcessing(true), Steinberg::kResultOk);
  }

  std::unique_lock<iplug::UiMutex> uiLock{iplug::UiLock()};
  TestPlug* plug = nullptr;
  vst3host::ComPtr<Steinberg::Vst::IComponent> component;
  vst3host::ComPtr<Steinberg::Vst::IAudioProcessor> processor;
  vst3host::ComPtr<Steinberg::Vst::IEditController> controller;
  vst3host::ComPtr<vst3host::HostApplication> host = vst3host::MakeHostObject<vst3host::HostApplication>();
  vst3host::ComPtr<vst3host::ComponentHandler> handler = vst3host::MakeHostObject<vst3host::ComponentHandler>();
};
