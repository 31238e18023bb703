// The shipped bundle as a host scans it: layout, exports, factory and class information, instance
// creation and the interfaces a single-component effect answers.
#include "BundleFixture.h"

#include "Unicode.h"
#include "host/HostApplication.h"
#include "vst3/interfaces/ChannelContext.h"
#include "vst3/interfaces/ProcessContextRequirements.h"

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <filesystem>

using namespace Steinberg;
using namespace Steinberg::Vst;
using qm::test::BundleTest;

namespace {

// The class identifier's four words 0xF2AEE70D 0x00DE4F4E 0x506C716E 0x5071516D, most significant byte
// first, as Linux hosts compare them.
constexpr std::array<unsigned char, 16> kClassIdLinux = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                                         0x50, 0x6C, 0x71, 0x6E, 0x50, 0x71, 0x51, 0x6D};

// Compares raw bytes, as the identifier is not text: its fifth byte is zero, where a string
// comparison would stop.
bool IsClassId(const TUID cid) { return std::memcmp(cid, kClassIdLinux.data(), 16) == 0; }

} // namespace

TEST(Bundle, HasTheLinuxLayoutAndExportsTheEntryPoints) {
  namespace fs = std::filesystem;
  // The path is spelled out by hand so that the next check holds BinaryPath to a layout it did not
  // compute itself. The architecture folder ties this test to x86_64 builds.
  const fs::path binary = fs::path(qm::test::kBundlePath) / "Contents" / "x86_64-linux" / "Quellmoor-delay.so";
  ASSERT_EQ(vst3host::Module::BinaryPath(qm::test::kBundlePath), binary);
  ASSERT_TRUE(fs::is_regular_file(binary));

  // RTLD_NOW resolves the functions the library needs during loading, so a missing one fails here
  // and not at its first call.
  void* library = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  // dlsym looks up the exact exported name, so the three functions must be exported without C++
  // name mangling.
  for (const char* name : {"ModuleEntry", "ModuleExit", "GetPluginFactory"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  dlclose(library);
}

// Hosts may enter a module more than once; only the matching exits succeed.
TEST(Bundle, ModuleEntryAndExitAreCounted) {
  // Opened with dlopen instead of vst3host::Module, so that the test itself decides how often the
  // entry and exit functions are called.
  void* library = dlopen(vst3host::Module::BinaryPath(qm::test::kBundlePath).c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<ModuleEntryFunc>(dlsym(library, "ModuleEntry"));
  auto exit = reinterpret_cast<ModuleExitFunc>(dlsym(library, "ModuleExit"));
  ASSERT_TRUE(entry && exit);
  EXPECT_TRUE(entry(library));
  EXPECT_TRUE(entry(library));
  // The count goes 1, 2 on the way in and 1, 0 on the way out, which leaves nothing for a third
  // exit to undo.
  EXPECT_TRUE(exit());
  EXPECT_TRUE(exit());
  EXPECT_FALSE(exit()) << "an exit without an entry";
  dlclose(library);
}

TEST_F(BundleTest, FactoryIsCreatedOnceAndEveryCallAddsAReference) {
  auto getFactory = reinterpret_cast<GetFactoryProc>(mModule->Symbol("GetPluginFactory"));
  IPluginFactory* first = getFactory();
  IPluginFactory* second = getFactory();
  EXPECT_EQ(first, mModule->Factory());
  EXPECT_EQ(second, first);
  // Both pointers name the same object, but each call added a reference, so both must be released.
  // One release fewer would leak; one more would take away the reference the module relies on.
  first->release();
  second->release();
}

TEST_F(BundleTest, FactoryDescribesTheMakerAndOneEffectClass) {
  IPluginFactory* factory = mModule->Factory();
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Pelloquine");
  EXPECT_STREQ(info.email, "");
  // Compared as a whole and not as a bit, so any additional flag fails the test.
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  ASSERT_EQ(factory->countClasses(), 1);

  PClassInfo classInfo{};
  ASSERT_EQ(factory->getClassInfo(0, &classInfo), kResultOk);
  EXPECT_TRUE(IsClassId(classInfo.cid));
  EXPECT_EQ(classInfo.cardinality, PClassInfo::kManyInstances);
  EXPECT_STREQ(classInfo.category, "Audio Module Class");
  EXPECT_STREQ(classInfo.name, "Quellmoor-delay");
  // With one class, 0 is the only valid index. The index is signed, so both sides of the range are
  // tried.
  EXPECT_EQ(factory->getClassInfo(1, &classInfo), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo(-1, &classInfo), kInvalidArgument);
}

TEST_F(BundleTest, ExtendedClassInfoInBothCharacterSets) {
  auto factory2 = vst3host::QueryInterface<IPluginFactory2>(mModule->Factory());
  ASSERT_TRUE(factory2);
  PClassInfo2 info{};
  ASSERT_EQ(factory2->getClassInfo2(0, &info), kResultOk);
  EXPECT_TRUE(IsClassId(info.cid));
  EXPECT_EQ(info.classFlags, kSimpleModeSupported);
  EXPECT_STREQ(info.subCategories, "Fx|Delay");
  EXPECT_STREQ(info.vendor, "");
  EXPECT_STREQ(info.version, "1.2.1");
  EXPECT_STREQ(info.sdkVersion, "VST 3.8.1");

  auto factory3 = vst3host::QueryInterface<IPluginFactory3>(mModule->Factory());
  ASSERT_TRUE(factory3);
  PClassInfoW wide{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_TRUE(IsClassId(wide.cid));
  // The 64 is the field's capacity in 16-bit units, not in bytes.
  EXPECT_EQ(iplug::Utf16ToUtf8(wide.name, 64), "Quellmoor-delay");
  EXPECT_EQ(iplug::Utf16ToUtf8(wide.version, 64), "1.2.1");
  // The subcategories remain 8-bit text even in the wide structure, so they need no conversion.
  EXPECT_STREQ(wide.subCategories, "Fx|Delay");
  EXPECT_EQ(factory3->getClassInfoUnicode(1, &wide), kInvalidArgument);

  // Linux hosts hand the factory their context (it may carry a run loop), and may take it back.
  auto host = vst3host::MakeHostObject<vst3host::HostApplication>();
  // The context is taken back while host is still alive. The factory outlasts this local variable,
  // so a pointer kept there would otherwise dangle.
  EXPECT_EQ(factory3->setHostContext(host.Get()), kResultOk);
  EXPECT_EQ(factory3->setHostContext(nullptr), kResultOk);
}

TEST_F(BundleTest, CreatesInstancesThroughAnyInterfaceItHasAndRefusesOthers) {
  IPluginFactory* factory = mModule->Factory();
  // createInstance takes identifiers as character pointers, yet this one is 16 raw bytes with no
  // terminator.
  const char* cid = reinterpret_cast<const char*>(kClassIdLinux.data());
  for (const InterfaceId* iid : {&FUnknown::kIid, &IComponent::kIid, &IAudioProcessor::kIid, &IEditController::kIid}) {
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(cid, iid->Data(), &object), kResultOk);
    ASSERT_NE(object, nullptr);
    // release returns the references left. Zero means that creation kept none for itself, and that
    // this call destroyed the object. The cast from void is valid for each of these interfaces
    // because they all begin with FUnknown's methods.
    EXPECT_EQ(static_cast<FUnknown*>(object)->release(), 0u) << "the caller must own the only reference";
  }

  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(cid, IConnectionPoint::kIid.Data(), &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
  TUID otherClass = {};
  object = reinterpret_cast<void*>(1);
  // IComponent is an interface the effect does have, so this refusal is due to the class alone.
  EXPECT_EQ(factory->createInstance(otherClass, IComponent::kIid.Data(), &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
}

TEST_F(BundleTest, OneObjectAnswersAsASingleComponentEffect) {
  auto plugin = NewPlugin(false);
  ASSERT_TRUE(plugin);
  IComponent* component = plugin->Component();
  // Under COM rules, asking an object for FUnknown gives the same pointer whichever interface is
  // asked. That makes this pointer the one to compare identities with.
  auto identity = vst3host::QueryInterface<FUnknown>(component);
  ASSERT_TRUE(identity);
  const struct {
    const char* name;
    const InterfaceId& iid;
    bool answered;
  } cases[] = {
      {"IPluginBase", IPluginBase::kIid, true},
      {"IComponent", IComponent::kIid, true},
      {"IAudioProcessor", IAudioProcessor::kIid, true},
      {"IEditController", IEditController::kIid, true},
      {"IEditController2", IEditController2::kIid, true},
      {"IProcessContextRequirements", IProcessContextRequirements::kIid, true},
      {"ChannelContext::IInfoListener", ChannelContext::IInfoListener::kIid, true},
      {"IConnectionPoint", IConnectionPoint::kIid, false},
      {"IPluginFactory", IPluginFactory::kIid, false},
      {"IBStream", IBStream::kIid, false},
  };
  for (const auto& c : cases) {
    // Starts non-null so that the refused cases prove the pointer was cleared.
    void* found = reinterpret_cast<void*>(1);
    const tresult result = component->queryInterface(c.iid.Data(), &found);
    EXPECT_EQ(result == kResultOk, c.answered) << c.name;
    if (!c.answered) {
      EXPECT_EQ(result, kNoInterface) << c.name;
      EXPECT_EQ(found, nullptr) << c.name;
      continue;
    }
    // Takes over the reference queryInterface added; without this each answered case would leak
    // one. Refused cases have left the loop body already, with nothing to release.
    auto held = vst3host::ComPtr<FUnknown>::Adopt(static_cast<FUnknown*>(found));
    // Every interface leads back to the same identity.
    EXPECT_EQ(vst3host::QueryInterface<FUnknown>(held.Get()).Get(), identity.Get()) << c.name;
  }

  TUID controllerClass = {};
  // Any result but success tells the host that there is no separate controller class, so it asks
  // the component itself for IEditController.
  EXPECT_NE(component->getControllerClassId(controllerClass), kResultTrue);
}

TEST_F(BundleTest, InitializeAndTerminateCanBeRepeated) {
  auto plugin = NewPlugin(false);
  ASSERT_TRUE(plugin);
  // Repeats the whole life cycle on one object, so anything a Terminate leaves behind shows up in
  // the next round. The steps down mirror the steps up, and Setup comes before activation because
  // VST3 allows it only while the component is inactive.
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(plugin->Initialize(), kResultOk) << "round " << round;
    EXPECT_EQ(plugin->Controller()->getParameterCount(), qm::test::kParameterCount);
    ASSERT_EQ(plugin->Setup(44100.0, 256), kResultOk);
    ASSERT_EQ(plugin->SetActive(true), kResultOk);
    ASSERT_EQ(plugin->SetProcessing(true), kResultOk);
    // The block is exactly as long as the maximum of 256 samples given to Setup; process must not
    // be handed more than that.
    vst3host::AudioBlock block(2, 2, 256);
    qm::test::FillInput(block, 256, 0);
    EXPECT_EQ(block.Process(*plugin->Processor(), 256), kResultOk);
    ASSERT_EQ(plugin->SetProcessing(false), kResultOk);
    ASSERT_EQ(plugin->SetActive(false), kResultOk);
    ASSERT_EQ(plugin->Terminate(), kResultOk) << "round " << round;
  }
}

TEST_F(BundleTest, ReportsAnInfiniteTailNoLatencyAndAsksForTheTempo) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  ASSERT_EQ(plugin->Setup(48000.0, 512), kResultOk);
  EXPECT_EQ(plugin->Processor()->getLatencySamples(), 0u);
  // An infinite tail tells the host to keep processing after the input has gone silent, so that
  // the repeats are not cut off.
  EXPECT_EQ(plugin->Processor()->getTailSamples(), kInfiniteTail);
  auto requirements = vst3host::QueryInterface<IProcessContextRequirements>(plugin->Component());
  ASSERT_TRUE(requirements);
  // Tests one bit, as the effect may ask for other context fields too.
  EXPECT_TRUE(requirements->getProcessContextRequirements() & IProcessContextRequirements::kNeedTempo);
  // An unknown view name has to give null and not some default editor.
  EXPECT_EQ(plugin->Controller()->createView("no such view"), nullptr);
}
