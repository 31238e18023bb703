// The parameter changes a host passes with one process call.
#include "ParameterChanges.h"

#include <algorithm>

namespace vst3host {
namespace {

// Keeps one block's automation in a fixed pool of queues, each holding the points of one parameter
// sorted by sample offset. The host fills it through AddPoint, which finds or claims a queue and
// inserts into it, and the plug-in reads it through the interface calls. Clearing only resets the
// count of used queues, so a slot is emptied when it is claimed again.
template <class Interface>
Steinberg::tresult AnswerQuery(Interface* self, const Steinberg::TUID iid, void** obj) {
  if (Steinberg::FUnknown::kIid.Matches(iid) || Interface::kIid.Matches(iid)) {
    *obj = self;
    return Steinberg::kResultOk;
  }
  *obj = nullptr;
  return Steinberg::kNoInterface;
}

} // namespace

ParamValueQueue::ParamValueQueue(int32 maxPoints) : mMaxPoints(maxPoints) {
  // Together with the limit checked in addPoint, this keeps insertions from reallocating.
  mPoints.reserve(static_cast<std::size_t>(maxPoints));
}

void ParamValueQueue::Reset(ParamID id) {
  mId = id;
  mPoints.clear();
}

Steinberg::tresult ParamValueQueue::queryInterface(const Steinberg::TUID iid, void** obj) {
  return AnswerQuery<Steinberg::Vst::IParamValueQueue>(this, iid, obj);
}

Steinberg::tresult ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return Steinberg::kInvalidArgument;
  sampleOffset = mPoints[static_cast<std::size_t>(index)].offset;
  value = mPoints[static_cast<std::size_t>(index)].value;
  return Steinberg::kResultOk;
}

Steinberg::tresult ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // Finds the first point at or after the offset. With points at 0, 64 and 128, offset 100 is
  // inserted at index 2, while offset 64 replaces the value at index 1.
  auto at = std::lower_bound(mPoints.begin(), mPoints.end(), sampleOffset,
                             [](const Point& point, int32 offset) { return point.offset < offset; });
  if (at != mPoints.end() && at->offset == sampleOffset) {
    at->value = value;
  } else {
    // A full queue refuses new offsets only; replacing the value at an existing one still works.
    if (getPointCount() >= mMaxPoints) return Steinberg::kResultFalse;
    at = mPoints.insert(at, {sampleOffset, value});
  }
  index = static_cast<int32>(at - mPoints.begin());
  return Steinberg::kResultOk;
}

ParameterChanges::ParameterChanges() {
  // Built one by one: copying a queue would not carry its reserved capacity along.
  mQueues.reserve(kMaxQueues);
  for (int32 i = 0; i < kMaxQueues; ++i) mQueues.emplace_back(kMaxPointsPerQueue);
}

bool ParameterChanges::AddPoint(ParamID id, int32 sampleOffset, double value) {
  // Receives the queue's index first and the point's index afterwards; neither is needed here.
  int32 index = 0;
  Steinberg::Vst::IParamValueQueue* queue = addParameterData(id, index);
  return queue && queue->addPoint(sampleOffset, value, index) == Steinberg::kResultOk;
}

Steinberg::tresult ParameterChanges::queryInterface(const Steinberg::TUID iid, void** obj) {
  return AnswerQuery<Steinberg::Vst::IParameterChanges>(this, iid, obj);
}

Steinberg::Vst::IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
  // Slots from mUsed onwards may hold a previous block's points, so they are kept out of reach.
  if (index < 0 || index >= mUsed) return nullptr;
  return &mQueues[static_cast<std::size_t>(index)];
}

Steinberg::Vst::IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // Reusing the queue already claimed for this id keeps all of a parameter's points in one place.
  for (int32 i = 0; i < mUsed; ++i) {
    if (mQueues[static_cast<std::size_t>(i)].getParameterId() == id) {
      index = i;
      return &mQueues[static_cast<std::size_t>(i)];
    }
  }
  if (mUsed >= kMaxQueues) return nullptr;
  index = mUsed++;
  // Drops points left from an earlier block and keeps the reserved memory.
  mQueues[static_cast<std::size_t>(index)].Reset(id);
  return &mQueues[static_cast<std::size_t>(index)];
}

} // namespace vst3host
