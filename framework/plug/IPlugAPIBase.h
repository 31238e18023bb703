// The plug-in base: configuration, parameters, the roads by which values reach them, state, idle timer.
#pragma once

#include "Config.h"
#include "IByteChunk.h"
#include "IParam.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace iplug {

// Where a parameter change came from, as passed to OnParamChange and OnParamChangeUI.
enum EParamSource { kReset = 0, kHost = 1, kPresetRecall = 2, kUI = 3, kDelegate = 4 };

struct InstanceInfo {};

// Holds everything about a plug-in that does not depend on the plug-in API it is bound to.
// Threads: "UI" is the thread that constructed the object (or the module's idle timer thread under UiLock());
// "audio" is the host's processing thread; "state" whatever thread the host saves and restores on.
class IPlugAPIBase {
public:
  explicit IPlugAPIBase(const Config& config);
  virtual ~IPlugAPIBase();
  IPlugAPIBase(const IPlugAPIBase&) = delete;
  IPlugAPIBase& operator=(const IPlugAPIBase&) = delete;

  const Config& GetConfig() const { return mConfig; }
  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int idx) { return idx >= 0 && idx < NParams() ? mParams[idx].get() : nullptr; }
  const IParam* GetParam(int idx) const { return idx >= 0 && idx < NParams() ? mParams[idx].get() : nullptr; }

  // Hooks. OnParamChange runs after the value was stored: on the audio thread for host automation,
  // on the UI thread otherwise, possibly on both at once.
  virtual void OnParamChange(int /*paramIdx*/, EParamSource /*source*/, int /*sampleOffset*/) {}
  virtual void OnParamChangeUI(int /*paramIdx*/, EParamSource /*source*/) {}
  virtual void OnIdle() {}
  // State thread. The defaults write and read the plain parameter list.
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }

  // The plain parameter list: one double per parameter in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  int UnserializeParams(const IByteChunk& chunk, int startPos);

  // UI road (UI thread): a gesture around values that the host is told about as user edits.
  void BeginInformHostOfParamChange(int idx);
  void SendParameterValueFromUI(int idx, double normalized);
  void EndInformHostOfParamChange(int idx);
  void BeginInformHostOfParamChangeFromUI(int idx) { BeginInformHostOfParamChange(idx); }
  void EndInformHostOfParamChangeFromUI(int idx) { EndInformHostOfParamChange(idx); }

  // Delegate road (UI thread): pushes values into the editor's controls; nothing while no editor is open.
  virtual void SendParameterValueFromDelegate(int /*idx*/, double /*value*/, bool /*normalized*/) {}
  void SendCurrentParamValuesFromDelegate();

  // Host queue road (audio thread): the last point of a block's queue for one parameter.
  void SetParameterFromHost(int idx, double normalized, int sampleOffset);
  // Controller road (UI thread): the host sets a value on its controller side.
  bool SetParameterFromController(int idx, double normalized);
  // OnParamChange(i, source, -1) then OnParamChangeUI(i, source) for every parameter in index order.
  void NotifyAllParamsChanged(EParamSource source);

  // Host save road: the plug-in's state, then one int32 host-bypass flag. False: the host gets nothing.
  bool SaveHostState(IByteChunk& chunk) const;
  // Host restore road: reads the state, then the bypass flag at the position the reader returned.
  // False when the reader failed; what it changed up to the failure stays.
  bool RestoreHostState(const IByteChunk& chunk);

  bool GetBypassed() const { return mBypassed.load(); }
  void SetBypassed(bool bypassed) { mBypassed.store(bypassed); }

  // The host's channel context (UI thread only).
  const std::string& GetChannelName() const { return mChannelName; }
  int32_t GetChannelIndex() const { return mChannelIndex; }
  uint32_t GetChannelColor() const { return mChannelColor; }
  void SetChannelName(std::string name) { mChannelName = std::move(name); }
  void SetChannelIndex(int32_t index) { mChannelIndex = index; }
  void SetChannelColor(uint32_t color) { mChannelColor = color; }

  // Joins the module's idle timer. Whoever creates the instance calls it once construction is
  // complete, so no tick reaches a half-built object; the first tick follows the creating host call.
  void StartIdleTimer();
  // Leaves the idle timer for good; idempotent. A plug-in's destructor calls it first: when it
  // returns no tick runs, and none will.
  void StopIdleTimer();
  // While an open editor's host run loop carries the ticks, the instance leaves the module's timer.
  void PauseIdleTimerThread();
  void ResumeIdleTimerThread();
  // One idle tick on the calling thread: audio-road changes to the editor, a posted refresh, OnIdle.
  // Never nested: a tick that falls due inside another one is dropped.
  void TickIdle();

  bool OnUIThread() const;
  bool OnIdleTimerThread() const;

protected:
  // The host's side of an edit gesture; the API binding forwards these to the host.
  virtual void InformHostOfBeginEdit(int /*idx*/) {}
  virtual void InformHostOfPerformEdit(int /*idx*/, double /*normalized*/) {}
  virtual void InformHostOfEndEdit(int /*idx*/) {}
  // Hands host automation from the audio road to the editor (UI thread).
  void SendAudioRoadChangesToEditor();

private:
  const Config mConfig;
  std::vector<std::unique_ptr<IParam>> mParams;
  std::unique_ptr<std::atomic<bool>[]> mChangedOnAudioRoad;
  std::vector<int> mGestureDepth;
  std::atomic<bool> mBypassed{false};
  std::atomic<bool> mEditorRefreshPending{false};
  std::string mChannelName;
  int32_t mChannelIndex = 0;
  uint32_t mChannelColor = 0;
  const std::thread::id mUIThread;
  bool mInIdleTick = false;
  // Where the ticks come from (UiLock()): not yet started, the module's timer, the host's run loop
  // of an open editor, or nowhere any more.
  enum class IdleSource { kNotStarted, kModuleTimer, kEditorRunLoop, kStopped };
  IdleSource mIdleSource = IdleSource::kNotStarted;
};

} // namespace iplug
