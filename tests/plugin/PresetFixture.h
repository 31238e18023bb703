// A QuellmoorDelay driven as a host drives it, with a scripted message box standing in for the editor's.
#pragma once

#include "IGraphicsHeadless.h"
#include "QuellmoorDelay.h"
#include "UiLock.h"
#include "UserPresetStore.h"

#include "host/ComPtr.h"
#include "host/ComponentHandler.h"
#include "host/HostApplication.h"
#include "host/MemoryStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

struct ShownMessage {
  std::string text;
  std::string caption;
  MessageBoxButtons buttons;
  bool operator==(const ShownMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ShownMessage& message) {
  return out << '"' << message.text << "\" (" << message.caption << ", "
             << (message.buttons == MessageBoxButtons::kYesNo ? "Yes/No" : "OK") << ')';
}

// The editor's graphics object without a window.
inline iplug::igraphics::IGraphics* MakeHeadlessGraphics(iplug::igraphics::IGEditorDelegate& delegate, int width,
                                                         int height, int fps, float scale) {
  return new iplug::igraphics::IGraphicsHeadless(delegate, width, height, fps, scale);
}

class Instance {
public:
  Instance() {
    delay = new QuellmoorDelay(iplug::InstanceInfo{}, MakeHeadlessGraphics);
    component = vst3host::ComPtr<Steinberg::Vst::IComponent>::Adopt(static_cast<Steinberg::Vst::IComponent*>(delay));
    controller = vst3host::QueryInterface<Steinberg::Vst::IEditController>(component.Get());
    EXPECT_EQ(component->initialize(host.Get()), Steinberg::kResultOk);
    EXPECT_EQ(controller->setComponentHandler(handler.Get()), Steinberg::kResultOk);
  }
  ~Instance() { component->terminate(); }

  // What the host stores in its project.
  std::vector<char> SaveProject() {
    auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>();
    EXPECT_EQ(component->getState(stream.Get()), Steinberg::kResultOk);
    return stream->Bytes();
  }
  Steinberg::tresult RestoreProject(std::vector<char> bytes) {
    auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>(std::move(bytes));
    return component->setState(stream.Get());
  }

  double Value(int idx) const { return delay->GetParam(idx)->Value(); }
  void Set(int idx, double value) { delay->GetParam(idx)->Set(value); }

  // The editor is "open" while a message box is installed; the test answers its questions.
  void OpenEditor() {
    delay->Presets().SetMessageBox(
        [this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
          shown.push_back({text, caption, buttons});
          return answerYes;
        });
  }
  std::vector<ShownMessage> TakeShown() { return std::exchange(shown, {}); }

  QuellmoorDelay* delay = nullptr;
  vst3host::ComPtr<Steinberg::Vst::IComponent> component;
  vst3host::ComPtr<Steinberg::Vst::IEditController> controller;
  vst3host::ComPtr<vst3host::HostApplication> host = vst3host::MakeHostObject<vst3host::HostApplication>();
  vst3host::ComPtr<vst3host::ComponentHandler> handler = vst3host::MakeHostObject<vst3host::ComponentHandler>();
  std::vector<ShownMessage> shown;
  bool answerYes = true;
};

// Holds the UI lock for the whole test, as if every call came from the host's UI thread, so the
// idle timer never ticks in between; the test runs the idle handler itself. Starts with an empty
// user preset folder.
class PresetTest : public testing::Test {
protected:
  PresetTest() {
    std::filesystem::remove_all(UserPresetFolder());
    instance.OpenEditor();
  }

  std::unique_lock<iplug::UiMutex> uiLock{iplug::UiLock()};
  Instance instance;
  QuellmoorDelay& delay = *instance.delay;
};
