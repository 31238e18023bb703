// The single-component VST3 effect: one object that is component, audio processor and edit controller.
#pragma once

#include "IGEditorDelegate.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"
#include "UiLock.h"
#include "vst3/interfaces/AudioProcessor.h"
#include "vst3/interfaces/ChannelContext.h"
#include "vst3/interfaces/Component.h"
#include "vst3/interfaces/EditController.h"
#include "vst3/interfaces/ProcessContextRequirements.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace iplug {

namespace vst3 {

class EditorView;

// IComponent and IEditController both name a setState/getState pair, in different slots and with
// different meanings; these bases give each slot its own implementation.
class ComponentWithStateSlots : public Steinberg::Vst::IComponent {
public:
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final { return SetComponentState(state); }
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final { return GetComponentState(state); }

protected:
  virtual Steinberg::tresult SetComponentState(Steinberg::IBStream* state) = 0;
  virtual Steinberg::tresult GetComponentState(Steinberg::IBStream* state) = 0;
};

class ControllerWithStateSlots : public Steinberg::Vst::IEditController {
public:
  Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final { return SetControllerState(state); }
  Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final { return GetControllerState(state); }

protected:
  virtual Steinberg::tresult SetControllerState(Steinberg::IBStream* state) = 0;
  virtual Steinberg::tresult GetControllerState(Steinberg::IBStream* state) = 0;
};

} // namespace vst3

// Every host call except process and setProcessing runs under UiLock() and catches every exception.
// The object starts with one reference; the last release leaves the idle timer, then destroys the
// object, under UiLock().
class IPlugVST3 : public IPlugAPIBase,
                  public IPlugProcessor,
                  public vst3::ComponentWithStateSlots,
                  public Steinberg::Vst::IAudioProcessor,
                  public vst3::ControllerWithStateSlots,
                  public Steinberg::Vst::IEditController2,
                  public Steinberg::Vst::IProcessContextRequirements,
                  public Steinberg::Vst::ChannelContext::IInfoListener,
                  public igraphics::IGEditorDelegate {
public:
  // The host's bypass parameter, beside the plug-in's own.
  static constexpr Steinberg::Vst::ParamID kBypassParamId = 65536;

  IPlugVST3(const InstanceInfo& info, const Config& config);
  ~IPlugVST3() override;

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPluginBase (shared by the component and the controller)
  Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
  Steinberg::tresult PLUGIN_API terminate() override;

  // IComponent
  Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
  Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
  Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
  Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                           Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
  Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                               Steinberg::Vst::RoutingInfo& outInfo) override;
  Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                            Steinberg::int32 index, Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;

  // IAudioProcessor
  Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                                   Steinberg::Vst::SpeakerArrangement* outputs,
                                                   Steinberg::int32 numOuts) override;
  Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                  Steinberg::Vst::SpeakerArrangement& arr) override;
  Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
  Steinberg::uint32 PLUGIN_API getLatencySamples() override;
  Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
  Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
  Steinberg::uint32 PLUGIN_API getTailSamples() override;

  // IProcessContextRequirements
  Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

  // IEditController
  Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
  Steinberg::int32 PLUGIN_API getParameterCount() override;
  Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                 Steinberg::Vst::ParameterInfo& info) override;
  Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                      Steinberg::Vst::ParamValue valueNormalized,
                                                      Steinberg::Vst::String128 string) override;
  Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                      Steinberg::Vst::ParamValue& valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue valueNormalized) override;
  Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized(Steinberg::Vst::ParamID id,
                                                               Steinberg::Vst::ParamValue plainValue) override;
  Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized(Steinberg::Vst::ParamID id) override;
  Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                   Steinberg::Vst::ParamValue value) override;
  Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
  Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

  // IEditController2: no knob modes, help or about box of our own.
  Steinberg::tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API openHelp(Steinberg::TBool) override { return Steinberg::kResultFalse; }
  Steinberg::tresult PLUGIN_API openAboutBox(Steinberg::TBool) override { return Steinberg::kResultFalse; }

  // ChannelContext::IInfoListener
  Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

  // The host's name from its application interface, kept for information.
  const std::string& GetHostName() const { return mHostName; }

  // --- The editor (IPlugVST3Editor.cpp): parameter facts and the UI road for the graphics layer.
  int NParams() const override { return IPlugAPIBase::NParams(); }
  const IParam* GetParam(int idx) const override { return IPlugAPIBase::GetParam(idx); }
  IParam* GetParam(int idx) { return IPlugAPIBase::GetParam(idx); }
  double GetParamNormalized(int paramIdx) const override;
  double GetParamDefaultNormalized(int paramIdx) const override;
  double ParamToNormalized(int paramIdx, double value) const override;
  double ParamFromNormalized(int paramIdx, double normalized) const override;
  bool ParamIsStepped(int paramIdx) const override;
  double ParamStep(int paramIdx) const override;
  bool ParamIsListed(int paramIdx) const override;
  std::vector<std::pair<double, std::string>> ParamDisplayTexts(int paramIdx) const override;
  std::string ParamName(int paramIdx) const override;
  std::string ParamDisplay(int paramIdx) const override;
  std::string ParamLabel(int paramIdx) const override;
  bool ParamStringToValue(int paramIdx, const char* text, double& value) const override;
  void BeginInformHostOfParamChangeFromUI(int idx) override { BeginInformHostOfParamChange(idx); }
  void SendParameterValueFromUI(int idx, double normalized) override;
  void EndInformHostOfParamChangeFromUI(int idx) override { EndInformHostOfParamChange(idx); }
  void SendAudioRoadChangesToEditor() override { IPlugAPIBase::SendAudioRoadChangesToEditor(); }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override;
  using IPlugAPIBase::SendCurrentParamValuesFromDelegate;
  // Clamps to the configured limits; answers whether the size was inside them.
  bool ConstrainEditorResize(int& width, int& height) const override;
  // Called by the view as it goes.
  void EditorViewGone(vst3::EditorView* view);

protected:
  Steinberg::tresult SetComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult GetComponentState(Steinberg::IBStream* state) override;
  Steinberg::tresult SetControllerState(Steinberg::IBStream* state) override;
  Steinberg::tresult GetControllerState(Steinberg::IBStream* state) override;

  void InformHostOfBeginEdit(int idx) override;
  void InformHostOfPerformEdit(int idx, double normalized) override;
  void InformHostOfEndEdit(int idx) override;
  bool ResizeHostView(int physWidth, int physHeight) override;

private:
  // Held for the whole of a host call: serialises it with idle ticks and, on UI-thread calls, first
  // delivers the edits that a tick on the timer thread had to hold back.
  class UiCall {
  public:
    enum class Delivery { kDeliverHeldEdits, kNone };
    explicit UiCall(IPlugVST3& plug, Delivery delivery = Delivery::kDeliverHeldEdits);

  private:
    std::lock_guard<UiMutex> mLock;
  };

  const IParam* ParamForId(Steinberg::Vst::ParamID id) const;
  void DeliverHeldEdits();
  void UseDefaultBusArrangement();
  void ReleaseHostInterfaces();
  void PrepareScratchBuffers(int maxFrames);
  template <typename SampleType>
  void ProcessAudio(Steinberg::Vst::ProcessData& data, int nFrames);
  template <typename SampleType>
  void ProcessInPieces(SampleType** in, int nIn, SampleType** out, int nOut, int nFrames);
  void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes);

  std::atomic<Steinberg::uint32> mRefCount{1};
  bool mInitialized = false;
  Steinberg::Vst::IComponentHandler* mComponentHandler = nullptr;
  std::string mHostName;
  // Hosts take component-handler calls only on their UI thread, which the idle timer thread is not:
  // a value edited in a tick there waits here (NaN: none) and reaches the host as one whole gesture.
  std::vector<double> mHeldEdits;
  vst3::EditorView* mView = nullptr; // the one open view, UI thread

  // Bus layout and activation: changed on the UI thread only while inactive.
  std::atomic<int> mInputChannels{2};
  std::atomic<int> mOutputChannels{2};
  std::atomic<bool> mActive{false};

  // Audio-thread buffers, sized in setupProcessing: channel pointer arrays, 32-bit conversion
  // buffers, a zeroed input for unconnected channels and a sink for unconnected outputs.
  int mScratchFrames = 0;
  // The plug-in's OnReset failed in the last set-up (written by the set-up, read by the audio road).
  std::atomic<bool> mSetUpFailed{false};
  std::vector<sample*> mInputPointers;
  std::vector<sample*> mOutputPointers;
  std::vector<std::vector<sample>> mInputScratch;
  std::vector<std::vector<sample>> mOutputScratch;
  std::vector<sample> mSilence;
  std::vector<sample> mSink;
};

} // namespace iplug
