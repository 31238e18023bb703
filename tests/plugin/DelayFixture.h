// A QuellmoorDelay held as a host holds it: built under the UI lock, driven through its interfaces.
#pragma once

#include "QuellmoorDelay.h"
#include "UiLock.h"

#include "host/AudioBlock.h"
#include "host/ComPtr.h"
#include "host/ComponentHandler.h"
#include "host/HostApplication.h"

#include <gtest/gtest.h>

#include <mutex>

// Holds the UI lock for the whole test, as if every call came from the host's UI thread; the idle
// timer thread therefore never ticks in between.
class DelayTest : public testing::Test {
protected:
  DelayTest() {
    delay = new QuellmoorDelay(iplug::InstanceInfo{});
    component = vst3host::ComPtr<Steinberg::Vst::IComponent>::Adopt(static_cast<Steinberg::Vst::IComponent*>(delay));
    processor = vst3host::QueryInterface<Steinberg::Vst::IAudioProcessor>(component.Get());
    controller = vst3host::QueryInterface<Steinberg::Vst::IEditController>(component.Get());
  }

  void StartProcessing(Steinberg::FUnknown* context = nullptr) {
    ASSERT_EQ(component->initialize(context ? context : host.Get()), Steinberg::kResultOk);
    ASSERT_EQ(controller->setComponentHandler(handler.Get()), Steinberg::kResultOk);
    Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, 512, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), Steinberg::kResultOk);
    ASSERT_EQ(component->setActive(true), Steinberg::kResultOk);
    ASSERT_EQ(processor->setProcessing(true), Steinberg::kResultOk);
  }

  double Value(int idx) const { return delay->GetParam(idx)->Value(); }
  void Set(int idx, double value) { delay->GetParam(idx)->Set(value); }

  std::unique_lock<iplug::UiMutex> uiLock{iplug::UiLock()};
  QuellmoorDelay* delay = nullptr;
  vst3host::ComPtr<Steinberg::Vst::IComponent> component;
  vst3host::ComPtr<Steinberg::Vst::IAudioProcessor> processor;
  vst3host::ComPtr<Steinberg::Vst::IEditController> controller;
  vst3host::ComPtr<vst3host::HostApplication> host = vst3host::MakeHostObject<vst3host::HostApplication>();
  vst3host::ComPtr<vst3host::ComponentHandler> handler = vst3host::MakeHostObject<vst3host::ComponentHandler>();
};
