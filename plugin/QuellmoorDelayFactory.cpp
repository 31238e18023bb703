// Factory and class information of the effect.
#include "QuellmoorDelayFactory.h"

#include "PluginFactory.h"
#include "ProductInfo.h"
#include "QuellmoorDelay.h"

#include <mutex>

namespace {

// Builds the module's one factory object with its class description, and creates the effect
// instances for the host. The description carries CreateInstance as its create function, so the
// factory is set up once while CreateInstance runs for each new insert.
constexpr const char* kSdkVersion = "VST 3.8.1";
constexpr const char* kSubCategories = "Fx|Delay";

std::mutex& CreationLock() {
  static std::mutex lock;
  return lock;
}

} // namespace

Steinberg::FUnknown* CreateInstance(void*) {
  std::lock_guard lock(CreationLock());
  try {
    auto* plug = new QuellmoorDelay(iplug::InstanceInfo{});
    try {
      plug->StartIdleTimer(); // only now: no tick may reach a half-built object
    } catch (...) {
      plug->release();
      throw;
    }
    return static_cast<Steinberg::Vst::IAudioProcessor*>(plug);
  } catch (...) {
    return nullptr; // a failed construction has already freed what it built
  }
}

// Never destroyed: hosts release the factory from their own static destructors too, which may run
// after this module's.
Steinberg::IPluginFactory* QuellmoorDelayFactory() {
  static auto* const factory = new iplug::vst3::PluginFactory(
      {
          .vendor = product::kMakerName,
          .url = product::kMakerUrl,
          .email = "",
          .flags = Steinberg::PFactoryInfo::kUnicode,
      },
      {
          .classId = Steinberg::MakeInterfaceId(product::kClassIdWords[0], product::kClassIdWords[1],
                                                product::kClassIdWords[2], product::kClassIdWords[3]),
          .cardinality = Steinberg::PClassInfo::kManyInstances,
          .category = Steinberg::Vst::kVstAudioEffectClass,
          .name = product::kPluginName,
          .classFlags = Steinberg::Vst::kSimpleModeSupported,
          .subCategories = kSubCategories,
          .vendor = "",
          .version = product::kVersionText,
          .sdkVersion = kSdkVersion,
          .create = CreateInstance,
      });
  factory->addRef();
  return factory;
}
