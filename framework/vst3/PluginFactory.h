// A VST3 factory that offers exactly one class.
#pragma once

#include "vst3/interfaces/Factory.h"

#include <atomic>

namespace iplug::vst3 {

struct FactoryDescription {
  const char* vendor;
  const char* url;
  const char* email;
  Steinberg::int32 flags;
};

struct ClassDescription {
  Steinberg::InterfaceId classId;
  Steinberg::int32 cardinality;
  const char* category;
  const char* name;
  Steinberg::uint32 classFlags;
  const char* subCategories;
  const char* vendor;
  const char* version;
  const char* sdkVersion;
  // Builds one object holding one reference, or answers null.
  Steinberg::FUnknown* (*create)(void* context);
};

// Meant to live for the whole module: the reference count is kept for the host's sake, but the
// object is never deleted.
class PluginFactory final : public Steinberg::IPluginFactory3 {
public:
  PluginFactory(const FactoryDescription& factory, const ClassDescription& classInfo);

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  Steinberg::int32 PLUGIN_API countClasses() override;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
  // Constructs under the module's UI lock, queries the requested interface, drops its own reference.
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj) override;
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
  const FactoryDescription mFactory;
  const ClassDescription mClass;
  std::atomic<Steinberg::uint32> mRefCount{0};
};

} // namespace iplug::vst3
