// The context a host hands to IPluginBase::initialize: its name, and attribute lists and messages on request.
#pragma once

#include "RefCounted.h"
#include "vst3/interfaces/Host.h"

#include <string>

namespace vst3host {

class HostApplication : public RefCounted<Steinberg::Vst::IHostApplication> {
public:
  explicit HostApplication(std::string name = "Quellmoor test host") : mName(std::move(name)) {}

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  // Offers IAttributeList and IMessage; the new object carries one reference for the caller.
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;

private:
  std::string mName;
};

} // namespace vst3host
