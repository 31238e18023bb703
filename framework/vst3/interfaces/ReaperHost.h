// REAPER's host extension, answered by the context REAPER passes to IPluginBase::initialize.
#pragma once

#include "Base.h"

namespace Steinberg {

class IReaperHostApplication : public FUnknown {
public:
  // Address of the named REAPER API function, or null; cast it to the function's exact signature.
  virtual void* PLUGIN_API getReaperApi(const char* funcname) = 0;
  // What contains this instance: 1 track (MediaTrack*), 2 take, 3 project, 4 fxdsp, 5 trackchan.
  virtual void* PLUGIN_API getReaperParent(uint32 w) = 0;
  virtual void* PLUGIN_API reaperExtended(uint32 call, void* parm1, void* parm2, void* parm3) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x79655E36, 0x77EE4267, 0xA573FEF7, 0x4912C27C);
};

enum ReaperParent : uint32 {
  kReaperParentTrack = 1,
  kReaperParentTake = 2,
  kReaperParentProject = 3,
};

} // namespace Steinberg
