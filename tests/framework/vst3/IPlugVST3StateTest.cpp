// Component state through host streams: the bypass flag behind the state, odd streams, bad data.
#include "TestPlug.h"

#include "host/MemoryStream.h"

#include <future>

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST_F(WrapperTest, StateRoundTripsValuesAndTheBypassFlag) {
  StartProcessing();
  plug->GetParam(TestPlug::kGain)->Set(-6.5);
  plug->GetParam(TestPlug::kChoice)->Set(3);
  vst3host::AudioBlock block(2, 2, 16);
  block.Changes().AddPoint(TestPlug::kBypassParamId, 0, 1.0);
  block.Process(*processor.Get(), 0);

  auto saved = vst3host::MakeHostObject<vst3host::MemoryStream>();
  ASSERT_EQ(component->getState(saved.Get()), kResultOk);
  EXPECT_EQ(saved->Bytes().size(), 3u * 8 + 4);
  // The controller's own state slots neither write nor disturb anything.
  auto controllerState = vst3host::MakeHostObject<vst3host::MemoryStream>();
  EXPECT_EQ(controller->getState(controllerState.Get()), kResultOk);
  EXPECT_TRUE(controllerState->Bytes().empty());

  TestPlug* fresh = new TestPlug;
  auto freshComponent = vst3host::ComPtr<IComponent>::Adopt(static_cast<IComponent*>(fresh));
  auto freshController = vst3host::QueryInterface<IEditController>(freshComponent.Get());
  freshComponent->initialize(host.Get());
  // A host that reads in driblets, from a stream that does not start at position 0.
  std::vector<char> bytes = {'x', 'y', 'z'};
  bytes.insert(bytes.end(), saved->Bytes().begin(), saved->Bytes().end());
  auto restored = vst3host::MakeHostObject<vst3host::MemoryStream>(bytes);
  restored->LimitReadsTo(5);
  restored->seek(3, kIBSeekSet, nullptr);
  ASSERT_EQ(freshComponent->setState(restored.Get()), kResultOk);
  auto again = vst3host::MakeHostObject<vst3host::MemoryStream>(saved->Bytes());
  EXPECT_EQ(freshController->setComponentState(again.Get()), kResultOk);
  EXPECT_EQ(freshController->setState(again.Get()), kResultOk);

  EXPECT_EQ(fresh->GetParam(TestPlug::kGain)->Value(), -6.5);
  EXPECT_EQ(fresh->GetParam(TestPlug::kChoice)->Value(), 3.0);
  EXPECT_TRUE(fresh->GetBypassed());
  EXPECT_EQ(freshController->getParamNormalized(TestPlug::kBypassParamId), 1.0);
}

TEST_F(WrapperTest, AShortOrEmptyStateFailsAndKeepsTheBypass) {
  component->initialize(host.Get());
  plug->SetBypassed(true);
  for (size_t size : {size_t(0), size_t(7), size_t(20)}) {
    auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>(std::vector<char>(size, '\x01'));
    EXPECT_EQ(component->setState(stream.Get()), kResultFalse) << size;
    EXPECT_TRUE(plug->GetBypassed()) << size;
  }
  // Larger than any state this plug-in writes: refused unread where the stream tells its size,
  // and as soon as the reading passes the cap where it does not.
  plug->GetParam(TestPlug::kGain)->Set(3.0);
  for (const bool sizeHidden : {false, true}) {
    auto huge = vst3host::MakeHostObject<vst3host::MemoryStream>(std::vector<char>(16 * 1024 * 1024 + 1, '\0'));
    if (sizeHidden) huge->HideSize();
    EXPECT_EQ(component->setState(huge.Get()), kResultFalse) << sizeHidden;
    Steinberg::int64 position = -1;
    huge->tell(&position);
    EXPECT_EQ(position == 0, !sizeHidden);
    EXPECT_EQ(plug->GetParam(TestPlug::kGain)->Value(), 3.0);
  }
  // Exactly the cap, behind a prefix the host has already read: what is left counts.
  std::vector<char> atCap(16 * 1024 * 1024 + 100, '\0');
  auto capped = vst3host::MakeHostObject<vst3host::MemoryStream>(atCap);
  capped->seek(100, Steinberg::kIBSeekSet, nullptr);
  EXPECT_EQ(component->setState(capped.Get()), kResultOk);
  EXPECT_EQ(plug->GetParam(TestPlug::kGain)->Value(), 0.0);
  EXPECT_EQ(component->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(component->getState(nullptr), kInvalidArgument);
}

namespace {

// Records, at every read, whether another thread could take the module-wide UI lock meanwhile.
class LockProbingStream : public vst3host::MemoryStream {
public:
  using MemoryStream::MemoryStream;
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    const bool free = std::async(std::launch::async, [] {
                        const bool locked = iplug::UiLock().try_lock();
                        if (locked) iplug::UiLock().unlock();
                        return locked;
                      }).get();
    lockFreeDuringReads = lockFreeDuringReads && free;
    return MemoryStream::read(buffer, numBytes, numBytesRead);
  }
  bool lockFreeDuringReads = true;
};

} // namespace

// However long a host takes to hand its bytes over, no instance's UI waits for it.
TEST(StateRestore, TheHostsStreamIsReadOutsideTheUiLock) {
  auto* plug = new TestPlug;
  plug->StopIdleTimer(); // its ticks take the lock too
  auto component = vst3host::ComPtr<IComponent>::Adopt(static_cast<IComponent*>(plug));
  component->initialize(nullptr);
  auto stream = vst3host::MakeHostObject<LockProbingStream>(std::vector<char>(3 * 8 + 4, '\0'));
  EXPECT_EQ(component->setState(stream.Get()), kResultOk);
  EXPECT_TRUE(stream->lockFreeDuringReads);
  component->terminate();
}
