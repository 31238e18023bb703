// VST3 binary interface: IProcessContextRequirements, which tells the host what ProcessContext fields to fill.
#pragma once

#include "Base.h"

namespace Steinberg::Vst {

// Asked once between initialize and setActive; the answer must not change afterwards.
class IProcessContextRequirements : public FUnknown {
public:
  enum Flags : uint32 {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10,
  };

  virtual uint32 PLUGIN_API getProcessContextRequirements() = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
};

} // namespace Steinberg::Vst
