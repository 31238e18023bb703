// Parameter roads, state roads and the idle tick of the plug-in base.
#include "IPlugAPIBase.h"

#include "IdleTimer.h"
#include "UiLock.h"

#include <algorithm>
#include <cmath>

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config)
    : mConfig(config),
      mChangedOnAudioRoad(std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(std::max(0, config.nParams)))),
      mGestureDepth(static_cast<size_t>(std::max(0, config.nParams)), 0),
      mUIThread(std::this_thread::get_id()) {
  mParams.reserve(mGestureDepth.size());
  for (size_t i = 0; i < mGestureDepth.size(); ++i) mParams.push_back(std::make_unique<IParam>());
}

IPlugAPIBase::~IPlugAPIBase() { StopIdleTimer(); }

bool IPlugAPIBase::OnUIThread() const { return std::this_thread::get_id() == mUIThread || OnIdleTimerThread(); }

bool IPlugAPIBase::OnIdleTimerThread() const { return IdleTimer::Module().OnTimerThread(); }

void IPlugAPIBase::StartIdleTimer() {
  std::lock_guard lock(UiLock());
  if (mIdleSource != IdleSource::kNotStarted) return;
  IdleTimer::Module().Join(*this);
  mIdleSource = IdleSource::kModuleTimer;
}

void IPlugAPIBase::StopIdleTimer() {
  std::lock_guard lock(UiLock());
  if (mIdleSource == IdleSource::kModuleTimer) IdleTimer::Module().Leave(*this);
  mIdleSource = IdleSource::kStopped;
}

void IPlugAPIBase::PauseIdleTimerThread() {
  std::lock_guard lock(UiLock());
  if (mIdleSource != IdleSource::kModuleTimer) return;
  IdleTimer::Module().Leave(*this);
  mIdleSource = IdleSource::kEditorRunLoop;
}

void IPlugAPIBase::ResumeIdleTimerThread() {
  std::lock_guard lock(UiLock());
  if (mIdleSource != IdleSource::kEditorRunLoop) return;
  IdleTimer::Module().Join(*this);
  mIdleSource = IdleSource::kModuleTimer;
}

bool IPlugAPIBase::SerializeParams(IByteChunk& chunk) const {
  for (const auto& param : mParams) {
    const double value = param->Value();
    if (chunk.Put(&value) < 0) return false;
  }
  return true;
}

int IPlugAPIBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
  int pos = startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    double value = 0.0;
    pos = chunk.Get(&value, pos);
    if (pos >= 0 && !std::isnan(value)) GetParam(i)->Set(value);
  }
  NotifyAllParamsChanged(kPresetRecall);
  return pos;
}

void IPlugAPIBase::NotifyAllParamsChanged(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) {
    OnParamChange(i, source, -1);
    OnParamChangeUI(i, source);
  }
}

void IPlugAPIBase::BeginInformHostOfParamChange(int idx) {
  if (!GetParam(idx)) return;
  if (mGestureDepth[idx]++ == 0) InformHostOfBeginEdit(idx);
}

void IPlugAPIBase::EndInformHostOfParamChange(int idx) {
  if (!GetParam(idx) || mGestureDepth[idx] == 0) return;
  if (--mGestureDepth[idx] == 0) InformHostOfEndEdit(idx);
}

void IPlugAPIBase::SendParameterValueFromUI(int idx, double normalized) {
  IParam* param = GetParam(idx);
  if (!param || std::isnan(normalized)) return;
  param->SetNormalized(std::clamp(normalized, 0.0, 1.0));
  // Every change the host learns about sits inside a gesture, even one the caller did not open.
  const bool wrap = mGestureDepth[idx] == 0;
  if (wrap) BeginInformHostOfParamChange(idx);
  InformHostOfPerformEdit(idx, param->GetNormalized());
  if (wrap) EndInformHostOfParamChange(idx);
  OnParamChange(idx, kUI, -1);
  OnParamChangeUI(idx, kUI);
}

void IPlugAPIBase::SendCurrentParamValuesFromDelegate() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

void IPlugAPIBase::SetParameterFromHost(int idx, double normalized, int sampleOffset) {
  IParam* param = GetParam(idx);
  if (!param || std::isnan(normalized)) return;
  param->SetNormalized(normalized);
  mChangedOnAudioRoad[idx].store(true, std::memory_order_release);
  OnParamChange(idx, kHost, sampleOffset);
}

bool IPlugAPIBase::SetParameterFromController(int idx, double normalized) {
  IParam* param = GetParam(idx);
  if (!param) return false;
  if (std::isnan(normalized)) return true;
  param->SetNormalized(normalized);
  OnParamChangeUI(idx, kHost);
  SendParameterValueFromDelegate(idx, param->GetNormalized(), true);
  return true;
}

bool IPlugAPIBase::SaveHostState(IByteChunk& chunk) const {
  if (!SerializeState(chunk)) return false;
  const int32_t bypassed = GetBypassed() ? 1 : 0;
  return chunk.Put(&bypassed) >= 0;
}

bool IPlugAPIBase::RestoreHostState(const IByteChunk& chunk) {
  const int pos = UnserializeState(chunk, 0);
  // The reader leaves its position exactly on its own copy of the bypass flag.
  int32_t bypassed = 0;
  if (pos >= 0 && chunk.Get(&bypassed, pos) >= 0) SetBypassed(bypassed != 0);
  if (OnUIThread())
    SendCurrentParamValuesFromDelegate();
  else
    mEditorRefreshPending = true;
  return pos >= 0;
}

void IPlugAPIBase::SendAudioRoadChangesToEditor() {
  // The flag is cleared before the value is read: a change arriving in between sets it again and
  // is sent next tick rather than lost. Several changes between two ticks are sent as one, with
  // the latest value.
  for (int i = 0; i < NParams(); ++i)
    if (mChangedOnAudioRoad[i].exchange(false, std::memory_order_acquire))
      SendParameterValueFromDelegate(i, GetParam(i)->GetNormalized(), true);
}

void IPlugAPIBase::TickIdle() {
  std::lock_guard lock(UiLock());
  if (mInIdleTick) return;
  mInIdleTick = true;
  try {
    SendAudioRoadChangesToEditor();
    if (mEditorRefreshPending.exchange(false)) SendCurrentParamValuesFromDelegate();
    OnIdle();
  } catch (...) {
    // An exception from the idle handler is dropped; the next tick runs normally.
  }
  mInIdleTick = false;
}

} // namespace iplug
