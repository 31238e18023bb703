// VST3 binary interface: the plug-in factory, its info records and the module's exported entry points.
#pragma once

#include "Base.h"

#include <cstddef>

namespace Steinberg {

// Lays out the binary contract of the plug-in factory: fixed-size records that the plug-in fills
// and the host reads, and three factory interfaces, the later ones extending the earlier. A host
// calls the exported GetPluginFactory, asks for the number of classes, reads a record per index
// and passes the cid found there to createInstance. Host and plug-in are compiled separately, so
// field order, array sizes and the order of virtual methods must stay as they are. The
// static_asserts at the end catch a changed record layout, but not a reordered method.
struct PFactoryInfo {
  enum FactoryFlags : int32 {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    // Bit 2 has no name here, so the named bits are 1, 2, 8 and 16.
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  enum { kURLSize = 256, kEmailSize = 128, kNameSize = 64 };

  char8 vendor[kNameSize];
  char8 url[kURLSize];
  char8 email[kEmailSize];
  int32 flags;
};

struct PClassInfo {
  // The largest int32, so in practice a class with this cardinality has no limit on its instances.
  enum ClassCardinality : int32 { kManyInstances = 0x7FFFFFFF };
  enum { kCategorySize = 32, kNameSize = 64 };

  TUID cid;
  int32 cardinality;
  char8 category[kCategorySize];
  char8 name[kNameSize];
};

struct PClassInfo2 {
  enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize];
  char8 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize];
  char8 vendor[kVendorSize];
  char8 version[kVersionSize];
  char8 sdkVersion[kVersionSize];
};

struct PClassInfoW {
  enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };

  TUID cid;
  int32 cardinality;
  char8 category[PClassInfo::kCategorySize]; // stays 8-bit
  // Takes 128 bytes where the 8-bit name takes 64, which moves classFlags from offset 116 to 180.
  char16 name[PClassInfo::kNameSize];
  uint32 classFlags;
  char8 subCategories[kSubCategoriesSize]; // stays 8-bit
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  char16 sdkVersion[kVersionSize];
};

class IPluginFactory : public FUnknown {
public:
  virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 PLUGIN_API countClasses() = 0;
  virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
  // cid and iid point at 16 raw identifier bytes, not at text.
  virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

// Its virtual table begins with the slots of IPluginFactory, so one pointer can serve a host that
// asks for either kIid. New methods belong in a further derived interface, as here, because an
// added slot would shift those that follow.
class IPluginFactory2 : public IPluginFactory {
public:
  virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2 {
public:
  virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  // On Linux the context may offer Linux::IRunLoop, the only run loop available without an editor.
  virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

  static constexpr InterfaceId kIid = MakeInterfaceId(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

namespace Vst {

constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
constexpr const char8* kVstVersionString = "VST 3.7.14";
constexpr int32 kDefaultFactoryFlags = PFactoryInfo::kUnicode;

enum ComponentFlags : uint32 {
  kDistributable = 1 << 0,
  kSimpleModeSupported = 1 << 1,
};

} // namespace Vst

// The module's exported C functions, as a host resolves them. GetPluginFactory hands out one reference.
using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryFunc = bool (*)(void* sharedLibraryHandle); // Linux
using ModuleExitFunc = bool (*)();                           // Linux
using InitDllFunc = bool (*)();                              // Windows
using ExitDllFunc = bool (*)();                              // Windows

// The three arrays take 64 + 256 + 128 = 448 bytes and flags adds 4, with no padding.
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
// The fields up to name take 16 + 4 + 32 + 64 = 116 bytes; another 4 + 128 + 64 + 64 lead to
// sdkVersion at 376.
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, sdkVersion) == 568);

} // namespace Steinberg
