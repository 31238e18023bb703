// VST3 binary interface: ChannelContext::IInfoListener, through which hosts report the track's name,
// index and colour, with the attribute keys they use.
#pragma once

#include "Base.h"
#include "Host.h"

namespace Steinberg::Vst::ChannelContext {

// Called on the UI thread whenever the channel's name, colour, index... change.
class IInfoListener : public FUnknown {
public:
  virtual tresult PLUGIN_API setChannelContextInfos(IAttributeList* list) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x0F194781, 0x8D984ADA, 0xBBA0C1EF, 0xC011D8D0);
};

// Every key is optional. Strings are UTF-16; integers are int64; the colour is an ARGB ColorSpec in
// the low 32 bits.
constexpr const char* kChannelUIDKey = "channel uid";
constexpr const char* kChannelUIDLengthKey = "channel uid length";
constexpr const char* kChannelRuntimeIDKey = "channel runtime id";
constexpr const char* kChannelNameKey = "channel name";
constexpr const char* kChannelNameLengthKey = "channel name length";
constexpr const char* kChannelColorKey = "channel color";
constexpr const char* kChannelIndexKey = "channel index";
constexpr const char* kChannelIndexNamespaceOrderKey = "channel index namespace order";
constexpr const char* kChannelIndexNamespaceKey = "channel index namespace";
constexpr const char* kChannelIndexNamespaceLengthKey = "channel index namespace length";
constexpr const char* kChannelImageKey = "channel image";
constexpr const char* kChannelPluginLocationKey = "channel plugin location";

enum ChannelPluginLocation : int64 { kPreVolumeFader = 0, kPostVolumeFader = 1, kUsedAsPanner = 2 };

} // namespace Steinberg::Vst::ChannelContext
