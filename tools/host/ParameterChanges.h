// The parameter changes a host passes with one process call: one queue of automation points per
// parameter. Storage is reserved up front so that filling and clearing never allocates.
#pragma once

#include "vst3/interfaces/Host.h"

#include <vector>

namespace vst3host {

// One parameter's points within a block. Owned by its ParameterChanges; reference counting is a no-op.
class ParamValueQueue : public Steinberg::Vst::IParamValueQueue {
public:
  using ParamID = Steinberg::Vst::ParamID;
  using ParamValue = Steinberg::Vst::ParamValue;
  using int32 = Steinberg::int32;

  explicit ParamValueQueue(int32 maxPoints);
  void Reset(ParamID id);

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
  ParamID PLUGIN_API getParameterId() override { return mId; }
  int32 PLUGIN_API getPointCount() override { return static_cast<int32>(mPoints.size()); }
  Steinberg::tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
  // Points stay sorted by offset; a point at an offset already present replaces its value.
  Steinberg::tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

private:
  struct Point {
    int32 offset;
    ParamValue value;
  };
  ParamID mId = Steinberg::Vst::kNoParamId;
  int32 mMaxPoints;
  std::vector<Point> mPoints;
};

// Owned by the host for as long as any process call may use it; reference counting is a no-op.
class ParameterChanges : public Steinberg::Vst::IParameterChanges {
public:
  using ParamID = Steinberg::Vst::ParamID;
  using int32 = Steinberg::int32;

  static constexpr int32 kMaxQueues = 128;
  static constexpr int32 kMaxPointsPerQueue = 256;

  ParameterChanges();

  // Host side: adds one point for parameter id; false when the fixed storage is full.
  bool AddPoint(ParamID id, int32 sampleOffset, double value);
  void Clear() { mUsed = 0; }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
  int32 PLUGIN_API getParameterCount() override { return mUsed; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) override;

private:
  std::vector<ParamValueQueue> mQueues;
  int32 mUsed = 0;
};

} // namespace vst3host
