// One plug-in instance created from a module's factory, with the interfaces a host drives it through
// and the host objects it was given.
#pragma once

#include "ComPtr.h"
#include "ComponentHandler.h"
#include "HostApplication.h"
#include "Module.h"
#include "vst3/interfaces/AudioProcessor.h"
#include "vst3/interfaces/Component.h"
#include "vst3/interfaces/EditController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vst3host {

struct ParameterDescription {
  Steinberg::Vst::ParamID id;
  std::string title;
  std::string units;
  Steinberg::int32 stepCount;
  double defaultNormalized;
  Steinberg::int32 flags;
};

class Plugin {
public:
  // Creates the first audio-effect class of the module's factory through the IComponent identifier
  // and finds the processor and controller on the same object.
  static std::unique_ptr<Plugin> Create(const Module& module, std::string& error);

  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;
  // Stops processing, deactivates and terminates as far as needed, then releases the instance.
  ~Plugin();

  // initialize with the host context, then the component handler; the main buses are activated.
  Steinberg::tresult Initialize();
  Steinberg::tresult Terminate();

  // setupProcessing while inactive.
  Steinberg::tresult Setup(double sampleRate, Steinberg::int32 maxBlock,
                           Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                           Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
  Steinberg::tresult SetActive(bool active);
  Steinberg::tresult SetProcessing(bool processing);
  // Asks for mono or stereo buses; the answer of setBusArrangements.
  Steinberg::tresult SetChannels(int inputs, int outputs);

  std::vector<ParameterDescription> Parameters() const;
  // Matches the title exactly, else ignoring case.
  std::optional<ParameterDescription> FindParameter(const std::string& title) const;
  // The display text the plug-in gives for a normalized value.
  std::string DisplayText(Steinberg::Vst::ParamID id, double normalized) const;
  // The plug-in's parse of a text (through getParamValueByString), else a text that is wholly a plain
  // number converted with plainParamToNormalized; empty when neither works.
  std::optional<double> NormalizedFromText(Steinberg::Vst::ParamID id, const std::string& text) const;

  Steinberg::Vst::IComponent* Component() const { return mComponent.Get(); }
  Steinberg::Vst::IAudioProcessor* Processor() const { return mProcessor.Get(); }
  Steinberg::Vst::IEditController* Controller() const { return mController.Get(); }
  ComponentHandler& Handler() const { return *mHandler.Get(); }

private:
  Plugin() = default;

  ComPtr<HostApplication> mHost = MakeHostObject<HostApplication>();
  ComPtr<ComponentHandler> mHandler = MakeHostObject<ComponentHandler>();
  ComPtr<Steinberg::Vst::IComponent> mComponent;
  ComPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
  ComPtr<Steinberg::Vst::IEditController> mController;
  bool mInitialized = false;
  bool mActive = false;
  bool mProcessing = false;
};

} // namespace vst3host
