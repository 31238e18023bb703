// The host's component handler.
#include "ComponentHandler.h"

namespace vst3host {

// Turns each callback from the plug-in into an entry of one mutex-guarded list, in order of
// arrival, and reports success every time. TakeEdits drains that list for the host.
Steinberg::tresult ComponentHandler::beginEdit(Steinberg::Vst::ParamID id) {
  // Begin and end carry no value, so 0.0 only fills the field.
  Record({EditKind::kBegin, id, 0.0});
  return Steinberg::kResultOk;
}

Steinberg::tresult ComponentHandler::performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) {
  Record({EditKind::kPerform, id, value});
  return Steinberg::kResultOk;
}

Steinberg::tresult ComponentHandler::endEdit(Steinberg::Vst::ParamID id) {
  Record({EditKind::kEnd, id, 0.0});
  return Steinberg::kResultOk;
}

Steinberg::tresult ComponentHandler::restartComponent(Steinberg::int32 flags) {
  Record({EditKind::kRestart, static_cast<Steinberg::Vst::ParamID>(flags), 0.0});
  return Steinberg::kResultOk;
}

std::vector<ComponentHandler::Edit> ComponentHandler::TakeEdits() {
  std::lock_guard lock(mMutex);
  // Swapping in an empty list under the lock returns each edit exactly once and loses none that
  // arrive meanwhile.
  return std::exchange(mEdits, {});
}

void ComponentHandler::Record(Edit edit) {
  std::lock_guard lock(mMutex);
  mEdits.push_back(edit);
}

} // namespace vst3host
