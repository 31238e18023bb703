// The single-component effect: identity, lifecycle, component calls and the channel context.
#include "IPlugVST3.h"

#include "StreamIO.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace iplug {

using namespace Steinberg;
using namespace Steinberg::Vst;

// Connects the host's component calls to the plug-in and carries parameter edits back to the host.
// Calls that touch shared state build a UiCall first, which takes the UI lock and then, off the
// idle timer thread, flushes edits parked in mHeldEdits. Edits made on the timer thread are only
// stored there, and the next delivering call replays them through mComponentHandler. Initialising
// sets up buses and parameters, terminating drops the handler and parked edits, and the last
// release destroys the object. Exceptions are turned into result codes before they can reach the
// host.
IPlugVST3::UiCall::UiCall(IPlugVST3& plug, Delivery delivery) : mLock(UiLock()) {
  if (delivery == Delivery::kDeliverHeldEdits && !plug.OnIdleTimerThread()) plug.DeliverHeldEdits();
}

// The IPlugAPIBase part is built before mHeldEdits, so NParams() can already be asked for the size
// here. There is one slot per plug-in parameter, indexed by parameter number; bypass has none.
IPlugVST3::IPlugVST3(const InstanceInfo&, const Config& config)
    : IPlugAPIBase(config),
      IPlugProcessor(config),
      IGEditorDelegate(config.plugWidth, config.plugHeight),
      mHeldEdits(static_cast<size_t>(NParams()), std::numeric_limits<double>::quiet_NaN()) {
  UseDefaultBusArrangement();
}

IPlugVST3::~IPlugVST3() {
  StopIdleTimer();
  ReleaseHostInterfaces();
}

// The interface bases each carry their own FUnknown, so the cast decides which subobject the host
// gets. FUnknown and IPluginBase both go through IComponent: that resolves the ambiguity and gives
// the same FUnknown pointer every time, which hosts may compare for identity. An unknown iid
// writes null to obj and takes no reference.
tresult PLUGIN_API IPlugVST3::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  void* found = nullptr;
  if (FUnknown::kIid.Matches(iid) || IPluginBase::kIid.Matches(iid) || IComponent::kIid.Matches(iid))
    found = static_cast<IComponent*>(this);
  else if (IAudioProcessor::kIid.Matches(iid))
    found = static_cast<IAudioProcessor*>(this);
  else if (IEditController::kIid.Matches(iid))
    found = static_cast<IEditController*>(this);
  else if (IEditController2::kIid.Matches(iid))
    found = static_cast<IEditController2*>(this);
  else if (IProcessContextRequirements::kIid.Matches(iid))
    found = static_cast<IProcessContextRequirements*>(this);
  else if (ChannelContext::IInfoListener::kIid.Matches(iid))
    found = static_cast<ChannelContext::IInfoListener*>(this);
  *obj = found;
  if (!found) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API IPlugVST3::addRef() { return ++mRefCount; }

// The count is kept in a local because mRefCount is gone once the object is deleted.
uint32 PLUGIN_API IPlugVST3::release() {
  const uint32 count = --mRefCount;
  if (count == 0) {
    std::lock_guard lock(UiLock());
    // The timer stops before the delete, because destructors of derived classes run ahead of
    // ~IPlugVST3 and a tick in between would meet a partly destroyed object. The lock lives
    // outside the object, so the guard can still unlock after the delete.
    StopIdleTimer();
    delete this;
  }
  return count;
}

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context) {
  try {
    UiCall call(*this);
    // A second initialize without a terminate between is refused and changes nothing.
    if (mInitialized) return kResultFalse;
    // The host name is optional: a null context, a missing interface or a failed getName leaves
    // mHostName as it was. The queried interface comes with a reference, which is given back after
    // the name is read.
    if (context) {
      IHostApplication* host = nullptr;
      if (context->queryInterface(IHostApplication::kIid.Data(), reinterpret_cast<void**>(&host)) == kResultOk &&
          host) {
        String128 name = {};
        if (host->getName(name) == kResultOk) mHostName = Utf16ToUtf8(name, 128);
        host->release();
      }
    }
    UseDefaultBusArrangement();
    mInitialized = true;
    NotifyAllParamsChanged(kReset);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::terminate() {
  try {
    // Building the UiCall comes before the handler is released, so edits still parked from timer
    // ticks can reach the host before they would be wiped.
    UiCall call(*this);
    ReleaseHostInterfaces();
    mInitialized = false;
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

// Stereo where the channel configurations allow it.
void IPlugVST3::UseDefaultBusArrangement() {
  // Takes the smaller of two and the configured maximum: a maximum of 8 gives 2 channels, 1 gives
  // 1, and 0 leaves that direction without channels.
  mInputChannels = std::min(2, MaxNChannels(ERoute::kInput));
  mOutputChannels = std::min(2, MaxNChannels(ERoute::kOutput));
}

// Runs from both terminate and the destructor. Nulling the pointer keeps the second run from
// releasing the handler twice, and clearing the slots keeps old edits from reaching a handler set
// later.
void IPlugVST3::ReleaseHostInterfaces() {
  if (mComponentHandler) {
    mComponentHandler->release();
    mComponentHandler = nullptr;
  }
  std::fill(mHeldEdits.begin(), mHeldEdits.end(), std::numeric_limits<double>::quiet_NaN());
}

tresult PLUGIN_API IPlugVST3::getControllerClassId(TUID) {
  return kNotImplemented; // one object is both halves: there is no separate controller class
}

tresult PLUGIN_API IPlugVST3::setIoMode(IoMode) { return kResultOk; }

// There is at most one audio bus per direction, present when the configured maximum is above zero.
// Event buses are reported as zero.
int32 PLUGIN_API IPlugVST3::getBusCount(MediaType type, BusDirection dir) {
  if (type != kAudio || (dir != kInput && dir != kOutput)) return 0;
  return MaxNChannels(dir == kInput ? ERoute::kInput : ERoute::kOutput) > 0 ? 1 : 0;
}

tresult PLUGIN_API IPlugVST3::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) {
  try {
    UiCall call(*this);
    if (type != kAudio || (dir != kInput && dir != kOutput) || index != 0 || getBusCount(type, dir) == 0)
      return kInvalidArgument;
    bus = {};
    bus.mediaType = kAudio;
    bus.direction = dir;
    // This is the channel count currently arranged, not the configured maximum, so it can differ
    // between calls.
    bus.channelCount = dir == kInput ? mInputChannels.load() : mOutputChannels.load();
    CopyUtf8ToUtf16(dir == kInput ? "Input" : "Output", bus.name, 128);
    bus.busType = kMain;
    bus.flags = BusInfo::kDefaultActive;
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

// The audio road follows the buffers each block brings, so activation needs no record.
tresult PLUGIN_API IPlugVST3::activateBus(MediaType type, BusDirection dir, int32 index, TBool) {
  // Only checks that the bus exists; the requested on or off state is ignored.
  return type == kAudio && index == 0 && getBusCount(type, dir) > 0 ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state) {
  try {
    UiCall call(*this);
    mActive = state != 0;
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult IPlugVST3::SetComponentState(IBStream* state) {
  try {
    if (!state) return kInvalidArgument;
    // The host's bytes are read before the module-wide lock is taken: however large the state,
    // reading it holds up no instance's UI.
    IByteChunk chunk;
    if (!vst3::ReadWholeStream(*state, chunk)) return kResultFalse;
    // Parked edits are left alone here, since the handler may only be called on the UI thread;
    // they wait for the next delivering call.
    UiCall call(*this, UiCall::Delivery::kNone); // may arrive on the host's state thread
    return RestoreHostState(chunk) ? kResultOk : kResultFalse;
  } catch (...) {
    return kInternalError;
  }
}

tresult IPlugVST3::GetComponentState(IBStream* state) {
  try {
    UiCall call(*this, UiCall::Delivery::kNone); // may arrive on the host's state thread
    if (!state) return kInvalidArgument;
    IByteChunk chunk;
    if (!SaveHostState(chunk)) return kResultFalse;
    return vst3::WriteChunk(*state, chunk) ? kResultOk : kResultFalse;
  } catch (...) {
    return kInternalError;
  }
}

uint32 PLUGIN_API IPlugVST3::getProcessContextRequirements() {
  return IProcessContextRequirements::kNeedTempo | IProcessContextRequirements::kNeedTransportState;
}

tresult PLUGIN_API IPlugVST3::setChannelContextInfos(IAttributeList* list) {
  try {
    UiCall call(*this);
    if (!list) return kInvalidArgument;
    int64 length = 0;
    size_t units = 128;
    // The announced length is a hint and is capped before use. A length of 200 gives 201 units
    // with the terminator, so the buffer holds 402 units and getString is told 402 bytes. A host
    // that reads 402 as characters still stays inside it. Without a length, 128 units are assumed.
    if (list->getInt(ChannelContext::kChannelNameLengthKey, length) == kResultOk && length > 0)
      units = std::max<size_t>(units, static_cast<size_t>(std::min<int64>(length, 4096)) + 1);
    // Twice the room we announce: some hosts take the byte size for a count of characters.
    std::vector<char16_t> name(2 * units, 0);
    if (list->getString(ChannelContext::kChannelNameKey, name.data(), static_cast<uint32>(units * sizeof(char16_t))) ==
        kResultOk) {
      // Ends the text inside the buffer even if the host filled it without a terminator.
      name.back() = 0;
      SetChannelName(Utf16ToUtf8(name.data(), name.size()));
    }
    int64 index = 0;
    // Name, index and colour are independent: one the host does not supply keeps its earlier
    // value.
    if (list->getInt(ChannelContext::kChannelIndexKey, index) == kResultOk)
      SetChannelIndex(static_cast<int32>(
          std::clamp<int64>(index, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max())));
    int64 color = 0;
    if (list->getInt(ChannelContext::kChannelColorKey, color) == kResultOk)
      SetChannelColor(static_cast<uint32>(color & 0xFFFFFFFF));
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

void IPlugVST3::InformHostOfBeginEdit(int idx) {
  // On the timer thread the begin is dropped, because DeliverHeldEdits later makes its own begin
  // and end around the parked value.
  if (!OnIdleTimerThread() && mComponentHandler) mComponentHandler->beginEdit(static_cast<ParamID>(idx));
}

void IPlugVST3::InformHostOfPerformEdit(int idx, double normalized) {
  if (OnIdleTimerThread())
    mHeldEdits[idx] = normalized;
  else if (mComponentHandler)
    mComponentHandler->performEdit(static_cast<ParamID>(idx), normalized);
}

void IPlugVST3::InformHostOfEndEdit(int idx) {
  if (!OnIdleTimerThread() && mComponentHandler) mComponentHandler->endEdit(static_cast<ParamID>(idx));
}

void IPlugVST3::DeliverHeldEdits() {
  for (size_t idx = 0; idx < mHeldEdits.size(); ++idx) {
    // NaN marks an empty slot and equals nothing, itself included, so the test below needs isnan.
    // With no handler set, the slot is still emptied and its value is not sent.
    const double normalized = std::exchange(mHeldEdits[idx], std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(normalized) || !mComponentHandler) continue;
    // The host may call back into us meanwhile; the slot is already cleared.
    const auto id = static_cast<ParamID>(idx);
    mComponentHandler->beginEdit(id);
    mComponentHandler->performEdit(id, normalized);
    mComponentHandler->endEdit(id);
  }
}

} // namespace iplug
