// The module's factory and its one class, as a host scans and instantiates it.
#include "QuellmoorDelayFactory.h"

#include "QuellmoorDelay.h"
#include "host/ComPtr.h"
#include "vst3/interfaces/Component.h"
#include "vst3/interfaces/EditController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The class identifier's four words, most significant byte first (the Linux layout).
constexpr unsigned char kClassIdBytes[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                             0x50, 0x6C, 0x71, 0x6E, 0x50, 0x71, 0x51, 0x6D};

// Stops at the terminating zero, so the text must have one. The cast keeps only the low bits of
// each unit, which would garble anything beyond ASCII.
std::string Utf8(const char16* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text); // the factory's texts are ASCII
  return out;
}

// The factory function hands out a reference that the caller owns, so it is adopted rather than
// counted again. The query takes a reference of its own, which keeps the object alive once the
// local pointer lets go. An empty result means the interface is not offered, hence the check in
// the tests that use it.
vst3host::ComPtr<IPluginFactory3> Factory3() {
  auto factory = vst3host::ComPtr<IPluginFactory>::Adopt(QuellmoorDelayFactory());
  return vst3host::QueryInterface<IPluginFactory3>(factory.Get());
}

} // namespace

TEST(Factory, IsOneObjectForTheModuleAndEachCallAddsAReference) {
  IPluginFactory* first = QuellmoorDelayFactory();
  IPluginFactory* second = QuellmoorDelayFactory();
  EXPECT_EQ(first, second);
  // addRef returns the new count, so the matching release must return one less. The two releases
  // after it give back the references from the two calls above; without them the shared factory
  // would stay referenced for the tests that follow.
  const uint32 count = first->addRef();
  EXPECT_EQ(first->release(), count - 1);
  second->release();
  first->release();
}

TEST(Factory, DescribesTheVendorAndOneAudioEffectClass) {
  auto factory = Factory3();
  ASSERT_TRUE(factory);
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Pelloquine");
  EXPECT_STREQ(info.email, "");
  EXPECT_EQ(std::strncmp(info.url, "https://", 8), 0);
  EXPECT_EQ(info.flags, 16);
  ASSERT_EQ(factory->countClasses(), 1);

  // The same class is read through three generations of descriptor, the newest fields first. All
  // must carry the same identifier, since a host may scan with one and instantiate with another.
  PClassInfo2 c2{};
  ASSERT_EQ(factory->getClassInfo2(0, &c2), kResultOk);
  EXPECT_EQ(std::memcmp(c2.cid, kClassIdBytes, 16), 0);
  EXPECT_EQ(c2.cardinality, 0x7FFFFFFF);
  EXPECT_STREQ(c2.category, "Audio Module Class");
  EXPECT_STREQ(c2.name, "Quellmoor-delay");
  EXPECT_EQ(c2.classFlags, 2u);
  EXPECT_STREQ(c2.subCategories, "Fx|Delay");
  EXPECT_STREQ(c2.vendor, "");
  EXPECT_STREQ(c2.version, "1.2.1");
  EXPECT_STREQ(c2.sdkVersion, "VST 3.8.1");

  PClassInfoW cw{};
  ASSERT_EQ(factory->getClassInfoUnicode(0, &cw), kResultOk);
  EXPECT_EQ(std::memcmp(cw.cid, kClassIdBytes, 16), 0);
  EXPECT_EQ(Utf8(cw.name), "Quellmoor-delay");
  EXPECT_EQ(Utf8(cw.version), "1.2.1");
  EXPECT_STREQ(cw.subCategories, "Fx|Delay");

  PClassInfo c1{};
  ASSERT_EQ(factory->getClassInfo(0, &c1), kResultOk);
  EXPECT_EQ(std::memcmp(c1.cid, kClassIdBytes, 16), 0);
  // With one class, index 0 is the only valid one: 1 is just past the end and -1 checks the lower
  // bound.
  EXPECT_EQ(factory->getClassInfo(1, &c1), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo2(-1, &c2), kInvalidArgument);
  EXPECT_EQ(factory->setHostContext(nullptr), kResultOk);
}

TEST(Factory, CreatesIndependentInstancesForAnyInterfaceTheyOffer) {
  auto factory = Factory3();
  const char* cid = reinterpret_cast<const char*>(kClassIdBytes);
  void* first = nullptr;
  void* second = nullptr;
  // The result is an untyped pointer to exactly the interface asked for, so each cast below must
  // name that same interface. It also carries a reference, which Adopt takes over.
  ASSERT_EQ(factory->createInstance(cid, IComponent::kIid.Data(), &first), kResultOk);
  ASSERT_EQ(factory->createInstance(cid, FUnknown::kIid.Data(), &second), kResultOk);
  auto a = vst3host::ComPtr<IComponent>::Adopt(static_cast<IComponent*>(first));
  auto b = vst3host::ComPtr<FUnknown>::Adopt(static_cast<FUnknown*>(second));
  // The controller is queried from the component itself: one object serves as both. Changing
  // feedback through the first must not show in the second, or two plug-ins in a project would
  // share their parameters.
  auto controllerA = vst3host::QueryInterface<IEditController>(a.Get());
  auto controllerB = vst3host::QueryInterface<IEditController>(b.Get());
  controllerA->setParamNormalized(kFeedback, 1.0);
  EXPECT_EQ(controllerA->getParamNormalized(kFeedback), 1.0);
  EXPECT_NE(controllerB->getParamNormalized(kFeedback), 1.0);

  // Starts as a non-null dummy so that the null check proves the failing call cleared it. The
  // first call has an unknown class; the second has the right class but an interface its instances
  // do not offer.
  void* none = reinterpret_cast<void*>(1);
  const char wrongCid[16] = {};
  EXPECT_EQ(factory->createInstance(wrongCid, IComponent::kIid.Data(), &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
  none = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(cid, IPluginFactory::kIid.Data(), &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
}

// Each thread writes only its own slot in the two vectors, so they need no lock, and the joins
// make the results visible before they are read. The checks run on the main thread.
TEST(Factory, ThreadsAskingAtOnceGetTheSameFactoryAndTheirOwnInstances) {
  constexpr int kThreads = 4;
  std::vector<IPluginFactory*> factories(kThreads);
  std::vector<void*> instances(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      factories[t] = QuellmoorDelayFactory();
      factories[t]->createInstance(reinterpret_cast<const char*>(kClassIdBytes), IComponent::kIid.Data(),
                                   &instances[t]);
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(factories[t], factories[0]);
    // The threads ignore the result of createInstance; a slot still null is how a failure shows.
    // It has to stop the test here, because the clean-up loop calls through each pointer.
    ASSERT_NE(instances[t], nullptr);
    for (int u = 0; u < t; ++u) EXPECT_NE(instances[t], instances[u]);
  }
  // Each thread took one factory reference and one instance, so both are given back once per
  // thread.
  for (int t = 0; t < kThreads; ++t) {
    static_cast<IComponent*>(instances[t])->release();
    factories[t]->release();
  }
}
