// The module used from several host threads: scanning and creating at once, and processing on a
// thread other than the one that set the instance up.
#include "BundleFixture.h"

#include "host/MemoryStream.h"

#include <array>
#include <atomic>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using qm::test::BundleTest;

TEST_F(BundleTest, FactoryAndInstancesCanBeObtainedFromTwoThreadsAtOnce) {
  auto getFactory = reinterpret_cast<GetFactoryProc>(mModule->Symbol("GetPluginFactory"));
  std::array<IPluginFactory*, 2> factories{};
  std::array<void*, 2> created{};
  auto work = [&](int i) {
    factories[i] = getFactory();
    PClassInfo info{};
    factories[i]->getClassInfo(0, &info);
    factories[i]->createInstance(info.cid, IComponent::kIid.Data(), &created[i]);
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(factories[i], mModule->Factory());
    ASSERT_NE(created[i], nullptr);
  }
  EXPECT_NE(created[0], created[1]);
  for (int i = 0; i < 2; ++i) {
    static_cast<FUnknown*>(created[i])->release();
    factories[i]->release();
  }
}

TEST_F(BundleTest, ProcessesOnAnotherThreadWhileTheUiThreadReadsParameters) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  ASSERT_EQ(plugin->Setup(48000.0, 256), kResultOk);
  ASSERT_EQ(plugin->SetActive(true), kResultOk);

  std::atomic<bool> audioDone = false;
  std::thread audio([&] {
    // Hosts may switch processing on and off on the audio thread itself.
    EXPECT_EQ(plugin->Processor()->setProcessing(true), kResultOk);
    vst3host::AudioBlock block(2, 2, 256);
    for (int n = 0; n < 400; ++n) {
      qm::test::FillInput(block, 256, n * 256L);
      block.Changes().AddPoint(7, n % 256, (n % 10) / 10.0);
      EXPECT_EQ(block.Process(*plugin->Processor(), 256), kResultOk);
    }
    EXPECT_EQ(plugin->Processor()->setProcessing(false), kResultOk);
    audioDone = true;
  });
  // Meanwhile the UI thread shows values, as a host's generic editor does.
  while (!audioDone) {
    const double feedback = plugin->Controller()->getParamNormalized(7);
    EXPECT_GE(feedback, 0.0);
    EXPECT_LE(feedback, 1.0);
    EXPECT_FALSE(plugin->DisplayText(7, feedback).empty());
  }
  audio.join();
  EXPECT_EQ(plugin->SetActive(false), kResultOk);
}

// Hosts save and restore projects on their own threads while audio keeps running.
TEST_F(BundleTest, SavesAndRestoresStateWhileProcessingOnAnotherThread) {
  const qm::test::OutputGuardOff guardOff;
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin);
  ASSERT_EQ(plugin->Setup(48000.0, 256), kResultOk);
  ASSERT_EQ(plugin->SetActive(true), kResultOk);
  ASSERT_EQ(plugin->SetProcessing(true), kResultOk);

  std::atomic<bool> stateDone = false;
  std::thread state([&] {
    for (int n = 0; n < 50; ++n) {
      auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>();
      EXPECT_EQ(plugin->Component()->getState(stream.Get()), kResultOk);
      stream->seek(0, kIBSeekSet, nullptr);
      EXPECT_EQ(plugin->Component()->setState(stream.Get()), kResultOk);
    }
    stateDone = true;
  });
  // No ASSERT in here: leaving early would abandon the joinable state thread.
  vst3host::AudioBlock block(2, 2, 256);
  bool allFinite = true;
  for (long n = 0; !stateDone; ++n) {
    qm::test::FillInput(block, 256, n * 256);
    block.Changes().AddPoint(7, 0, (n % 10) / 10.0);
    block.Changes().AddPoint(qm::test::kHostBypassId, 0, (n / 7) % 2);
    EXPECT_EQ(block.Process(*plugin->Processor(), 256), kResultOk);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 256; ++i) allFinite = allFinite && std::isfinite(block.Output(c, i));
  }
  state.join();
  EXPECT_TRUE(allFinite);
}
