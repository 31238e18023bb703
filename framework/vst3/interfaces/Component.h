// VST3 binary interface: IComponent with its bus description records and constants.
#pragma once

#include "Base.h"
#include "Host.h"

#include <cstddef>

namespace Steinberg::Vst {

// kNumMediaTypes is the number of real types, not a type to pass to a method.
enum MediaTypes : int32 { kAudio = 0, kEvent = 1, kNumMediaTypes = 2 };
enum BusDirections : int32 { kInput = 0, kOutput = 1 };
enum BusTypes : int32 { kMain = 0, kAux = 1 };
enum IoModes : int32 { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

// Handed across the binary interface as raw memory, so the order and width of the fields are
// fixed.
struct BusInfo {
  enum BusFlags : uint32 {
    kDefaultActive = 1 << 0,
    kIsControlVoltage = 1 << 1,
  };

  MediaType mediaType;
  BusDirection direction;
  int32 channelCount;
  String128 name; // must not be empty
  BusType busType;
  uint32 flags;
};

// Names one channel of one bus; getRoutingInfo takes one for the input side and fills one for the
// output side.
struct RoutingInfo {
  MediaType mediaType;
  int32 busIndex;
  int32 channel; // -1 = all channels
};

// The slots of FUnknown and IPluginBase come first, then these in declared order, which must stay
// as it is.
class IComponent : public IPluginBase {
public:
  // Receives 16 raw identifier bytes, not a terminated text.
  virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;
  virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;
  // Buses are counted separately for each pair of media type and direction; valid indexes for that
  // pair run from 0 to the count less one.
  virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
  virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
  virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult PLUGIN_API setActive(TBool state) = 0;
  // The processor's state; distinct from IEditController's setState/getState in other slots.
  virtual tresult PLUGIN_API setState(IBStream* state) = 0;
  virtual tresult PLUGIN_API getState(IBStream* state) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};

// Three int32 take 12 bytes and the name 128 * 2 = 256, so busType falls at 268, flags at 272 and
// the end at 276.
static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, name) == 12 && offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12 && alignof(RoutingInfo) == 4);

} // namespace Steinberg::Vst
