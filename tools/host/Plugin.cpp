// One plug-in instance created from a module's factory.
#include "Plugin.h"

#include "Unicode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace vst3host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Creates the first audio effect class of a module's factory and drives it through the host's side
// of its life cycle. Create demands that one object be component, processor and controller;
// Initialize, Setup, SetActive and SetProcessing then bring it up, and the destructor takes it
// down in reverse using the flags those calls keep. The parameter methods ask the controller and
// convert between its UTF-16 text and UTF-8. The object's code lives in the module's library, so
// the Module must outlive the Plugin.
int FindEffectClass(IPluginFactory& factory) {
  for (int32 i = 0; i < factory.countClasses(); ++i) {
    PClassInfo info{};
    if (factory.getClassInfo(i, &info) == kResultOk && std::strcmp(info.category, kVstAudioEffectClass) == 0) return i;
  }
  return -1;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The casts matter because tolower is undefined for negative values, which the bytes of
  // non-ASCII UTF-8 characters become where char is signed.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

std::unique_ptr<Plugin> Plugin::Create(const Module& module, std::string& error) {
  IPluginFactory& factory = *module.Factory();
  const int classIndex = FindEffectClass(factory);
  PClassInfo info{};
  if (classIndex < 0 || factory.getClassInfo(classIndex, &info) != kResultOk) {
    error = "the factory offers no audio effect class";
    return nullptr;
  }
  std::unique_ptr<Plugin> plugin(new Plugin);
  void* object = nullptr;
  if (factory.createInstance(info.cid, IComponent::kIid.Data(), &object) != kResultOk || !object) {
    error = std::string("the factory could not create \"") + info.name + "\"";
    return nullptr;
  }
  // createInstance hands over a reference, so it is adopted rather than added to. The two queries
  // below each bring a reference of their own.
  plugin->mComponent = ComPtr<IComponent>::Adopt(static_cast<IComponent*>(object));
  plugin->mProcessor = QueryInterface<IAudioProcessor>(plugin->mComponent.Get());
  plugin->mController = QueryInterface<IEditController>(plugin->mComponent.Get());
  if (!plugin->mProcessor || !plugin->mController) {
    error = "the component is not an audio processor and edit controller in one object";
    return nullptr;
  }
  return plugin;
}

Plugin::~Plugin() {
  // The order is fixed: processing stops before deactivation, and deactivation comes before
  // terminate. Each flag skips a step that was never reached or has already been undone.
  if (mProcessing) SetProcessing(false);
  if (mActive) SetActive(false);
  if (mInitialized) Terminate();
}

tresult Plugin::Initialize() {
  const tresult result = mComponent->initialize(mHost.Get());
  if (result != kResultOk) return result;
  // Set only on success, so the destructor doesn't terminate a component whose initialize failed.
  mInitialized = true;
  mController->setComponentHandler(mHandler.Get());
  // Only bus 0 in each direction is activated, in line with the single input and output bus that
  // AudioBlock passes. An instrument without audio inputs skips that direction.
  for (BusDirection direction : {kInput, kOutput}) {
    if (mComponent->getBusCount(kAudio, direction) > 0) mComponent->activateBus(kAudio, direction, 0, true);
  }
  return result;
}

tresult Plugin::Terminate() {
  // The handler is detached first, so the controller no longer holds it as its handler during
  // terminate. The flag is cleared whatever terminate returns, so the destructor won't call it a
  // second time.
  mController->setComponentHandler(nullptr);
  mInitialized = false;
  return mComponent->terminate();
}

tresult Plugin::Setup(double sampleRate, int32 maxBlock, int32 sampleSize, int32 processMode) {
  ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
  return mProcessor->setupProcessing(setup);
}

tresult Plugin::SetActive(bool active) {
  const tresult result = mComponent->setActive(active);
  // A failed activation counts as inactive, and so does any deactivation, even one that reports an
  // error. SetProcessing keeps its flag in the same way.
  mActive = active && result == kResultOk;
  return result;
}

tresult Plugin::SetProcessing(bool processing) {
  const tresult result = mProcessor->setProcessing(processing);
  mProcessing = processing && result == kResultOk;
  return result;
}

tresult Plugin::SetChannels(int inputs, int outputs) {
  auto arrangement = [](int channels) { return channels == 1 ? SpeakerArr::kMono : SpeakerArr::kStereo; };
  SpeakerArrangement in = arrangement(inputs);
  SpeakerArrangement out = arrangement(outputs);
  return mProcessor->setBusArrangements(&in, 1, &out, 1);
}

std::vector<ParameterDescription> Plugin::Parameters() const {
  std::vector<ParameterDescription> parameters;
  for (int32 i = 0; i < mController->getParameterCount(); ++i) {
    ParameterInfo info{};
    // Parameters that can't be described are left out, so a position in the result may differ from
    // the controller's index; use the id to address a parameter.
    if (mController->getParameterInfo(i, info) != kResultOk) continue;
    parameters.push_back({info.id, iplug::Utf16ToUtf8(info.title, 128), iplug::Utf16ToUtf8(info.units, 128),
                          info.stepCount, info.defaultNormalizedValue, info.flags});
  }
  return parameters;
}

std::optional<ParameterDescription> Plugin::FindParameter(const std::string& title) const {
  const std::vector<ParameterDescription> parameters = Parameters();
  // An exact match anywhere in the list wins over an earlier one that differs only in case: with
  // "gain" before "Gain", asking for "Gain" returns the second.
  for (const auto& parameter : parameters)
    if (parameter.title == title) return parameter;
  for (const auto& parameter : parameters)
    if (SameIgnoringCase(parameter.title, title)) return parameter;
  return std::nullopt;
}

std::string Plugin::DisplayText(ParamID id, double normalized) const {
  String128 text{};
  if (mController->getParamStringByValue(id, normalized, text) != kResultOk) return {};
  return iplug::Utf16ToUtf8(text, 128);
}

std::optional<double> Plugin::NormalizedFromText(ParamID id, const std::string& text) const {
  // A named, mutable copy, because the controller takes a non-const string pointer.
  std::u16string utf16 = iplug::Utf8ToUtf16(text);
  ParamValue normalized = 0.0;
  // The plug-in's own parser has the first say; plain number parsing is only the fallback for text
  // it rejects.
  if (mController->getParamValueByString(id, utf16.data(), normalized) == kResultOk) return normalized;
  // from_chars doesn't accept a leading plus, so "+6" is parsed from the "6".
  const char* begin = text.data() + (text.starts_with('+') ? 1 : 0);
  double plain = 0.0;
  const auto [end, error] = std::from_chars(begin, text.data() + text.size(), plain);
  // The whole text must be a number: "6 dB" stops at the space and yields nothing, as does empty
  // text.
  if (error != std::errc() || end != text.data() + text.size() || end == begin) return std::nullopt;
  // The number is taken in the parameter's plain units, and values outside its range end up at 0
  // or 1.
  return std::clamp(mController->plainParamToNormalized(id, plain), 0.0, 1.0);
}

} // namespace vst3host
