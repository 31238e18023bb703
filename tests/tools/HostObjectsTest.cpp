// The host objects our conformance tests hand to the plug-in behave as real hosts' objects do.
#include "TempFolder.h"
#include "Unicode.h"
#include "host/HostApplication.h"
#include "host/MemoryStream.h"
#include "host/Module.h"
#include "host/ParameterChanges.h"
#include "host/PlugFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

using namespace Steinberg;
using vst3host::MemoryStream;
using vst3host::ParameterChanges;

// Drives the host-side objects directly, with no real plug-in loaded. The tests check stored
// parameter points, stream reads, bundle loading errors, objects made on request and the run loop,
// and that refused calls answer with the right code. Objects are created inside the test that uses
// them, so no test relies on another having run first. For the run loop, CountingHandler stands in
// for the plug-in's side and PlugFrame for the host's.
TEST(ParameterChanges, OneQueuePerParameterWithPointsSortedByOffset) {
  ParameterChanges changes;
  EXPECT_TRUE(changes.AddPoint(7, 100, 0.5));
  EXPECT_TRUE(changes.AddPoint(3, 0, 1.0));
  // Offset 10 arrives after offset 100 and has to be sorted in front of it. With the replacement
  // that follows, parameter 7 ends up with 10 -> 0.25 and 100 -> 0.75, so two points, not three.
  EXPECT_TRUE(changes.AddPoint(7, 10, 0.25));
  EXPECT_TRUE(changes.AddPoint(7, 100, 0.75)); // same offset: replaces

  ASSERT_EQ(changes.getParameterCount(), 2);
  // Queues stand in order of first use, not of identifier: parameter 7 was added before 3, so it
  // has index 0.
  Vst::IParamValueQueue* queue = changes.getParameterData(0);
  ASSERT_NE(queue, nullptr);
  EXPECT_EQ(queue->getParameterId(), 7u);
  ASSERT_EQ(queue->getPointCount(), 2);
  // Neither start value matches a stored point, so a getPoint that reports success without writing
  // its outputs is noticed.
  int32 offset = -1;
  Vst::ParamValue value = -1;
  ASSERT_EQ(queue->getPoint(1, offset, value), kResultOk);
  EXPECT_EQ(offset, 100);
  EXPECT_EQ(value, 0.75);
  EXPECT_EQ(queue->getPoint(2, offset, value), kInvalidArgument);
  EXPECT_EQ(changes.getParameterData(2), nullptr);

  changes.Clear();
  EXPECT_EQ(changes.getParameterCount(), 0);
}

TEST(ParameterChanges, RefusesPointsBeyondItsFixedStorage) {
  ParameterChanges changes;
  // Offsets must differ here, because a repeated offset replaces a point instead of using up
  // storage.
  for (int i = 0; i < ParameterChanges::kMaxPointsPerQueue; ++i) ASSERT_TRUE(changes.AddPoint(1, i, 0.5));
  EXPECT_FALSE(changes.AddPoint(1, ParameterChanges::kMaxPointsPerQueue, 0.5));
}

TEST(MemoryStream, ReadsBackWhatWasWrittenAndReportsShortReads) {
  auto stream = vst3host::MakeHostObject<MemoryStream>();
  char data[] = "abcdef";
  int32 count = 0;
  ASSERT_EQ(stream->write(data, 6, &count), kResultOk);
  EXPECT_EQ(count, 6);
  int64 position = -1;
  // Writing left the position at 6, the end, so a read needs this seek first. Position 1 skips the
  // "a".
  ASSERT_EQ(stream->seek(1, kIBSeekSet, &position), kResultOk);
  EXPECT_EQ(position, 1);

  // Five bytes remain and eight are asked for, but the limit allows two. A short read still
  // returns kResultOk, so a caller has to go by the count.
  stream->LimitReadsTo(2);
  char read[8] = {};
  ASSERT_EQ(stream->read(read, 8, &count), kResultOk);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(read, 2), "bc");

  // Zero lifts the limit. The position is now 3, so the next read gets the remaining "def".
  stream->LimitReadsTo(0);
  ASSERT_EQ(stream->read(read, 8, &count), kResultOk);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(stream->read(read, 8, &count), kResultFalse); // at the end
  EXPECT_EQ(count, 0);
  EXPECT_EQ(stream->seek(-1, kIBSeekSet, nullptr), kInvalidArgument);
}

TEST(Module, ExplainsWhyABundleDoesNotLoad) {
  qm::test::TempFolder folder;
  const std::filesystem::path noBinary = folder.Path() / "Empty.vst3";
  std::filesystem::create_directories(noBinary);
  const std::filesystem::path broken = folder.Path() / "Broken.vst3";
  // ofstream does not create folders, so the parent has to exist first. The stream on the next
  // line is a temporary, closed at the end of its statement, so the file is complete before Open
  // sees it.
  std::filesystem::create_directories(vst3host::Module::BinaryPath(broken).parent_path());
  std::ofstream(vst3host::Module::BinaryPath(broken)) << "not a shared object";

  const struct {
    std::filesystem::path bundle;
    const char* message;
  } cases[] = {
      {folder.Path() / "Missing.vst3", "not a VST3 bundle folder"},
      {noBinary, "the bundle has no"},
      {broken, "cannot load the module"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(vst3host::Module::Open(c.bundle, error)) << c.bundle;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Module, FindsTheBinaryNamedAfterTheBundle) {
  // The trailing slash matters: std::filesystem gives such a path an empty filename, so the name
  // has to be taken from the part before it.
  const auto binary = vst3host::Module::BinaryPath("/x/Some-Name.vst3/");
  EXPECT_EQ(binary.filename(), "Some-Name.so");
  EXPECT_EQ(binary.parent_path().parent_path(), "/x/Some-Name.vst3/Contents");
  // The first part of this folder name depends on the machine's architecture, so only the suffix
  // is compared.
  EXPECT_TRUE(binary.parent_path().filename().string().ends_with("-linux"));
}

TEST(HostApplication, CreatesAttributeListsAndMessagesOnRequest) {
  auto host = vst3host::MakeHostObject<vst3host::HostApplication>("Test host");
  Vst::String128 name{};
  ASSERT_EQ(host->getName(name), kResultOk);
  EXPECT_EQ(iplug::Utf16ToUtf8(name, 128), "Test host");

  TUID listId;
  std::memcpy(listId, Vst::IAttributeList::kIid.Data(), 16);
  void* object = nullptr;
  ASSERT_EQ(host->createInstance(listId, listId, &object), kResultOk);
  // Adopt takes over the reference createInstance handed out without adding another, so the list
  // is released once, at the end of the test.
  auto list = vst3host::ComPtr<Vst::IAttributeList>::Adopt(static_cast<Vst::IAttributeList*>(object));
  ASSERT_EQ(list->setString("channel name", u"Vocals"), kResultOk);
  ASSERT_EQ(list->setInt("channel index", 3), kResultOk);
  // Four characters are 8 bytes. "Vocals" is cut to three characters so that the terminator still
  // fits.
  Vst::TChar text[4] = {};
  ASSERT_EQ(list->getString("channel name", text, sizeof(text)), kResultOk); // a size in bytes
  EXPECT_EQ(std::u16string(text), u"Voc");
  int64 index = 0;
  ASSERT_EQ(list->getInt("channel index", index), kResultOk);
  EXPECT_EQ(index, 3);
  double unused = 0;
  EXPECT_EQ(list->getFloat("channel index", unused), kResultFalse); // stored as an integer

  TUID messageId;
  std::memcpy(messageId, Vst::IMessage::kIid.Data(), 16);
  ASSERT_EQ(host->createInstance(messageId, messageId, &object), kResultOk);
  auto message = vst3host::ComPtr<Vst::IMessage>::Adopt(static_cast<Vst::IMessage*>(object));
  message->setMessageID("hello");
  EXPECT_STREQ(message->getMessageID(), "hello");
  EXPECT_NE(message->getAttributes(), nullptr);

  TUID unknown = {};
  // A non-null start value shows that the failing call itself clears the pointer.
  object = reinterpret_cast<void*>(1);
  EXPECT_EQ(host->createInstance(unknown, unknown, &object), kNoInterface);
  EXPECT_EQ(object, nullptr);
}

namespace {

// A plug-in's handler for the run loop: counts its calls and runs what the test gives it.
class CountingHandler final : public vst3host::RefCounted<Linux::ITimerHandler>, public Linux::IEventHandler {
public:
  // The event handler is a second base with its own address inside the object, so the pointer must
  // be cast to that base before it is stored as void. Other identifiers go on to RefCounted.
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (Linux::IEventHandler::kIid.Matches(iid)) {
      addRef();
      *obj = static_cast<Linux::IEventHandler*>(this);
      return kResultOk;
    }
    return RefCounted::queryInterface(iid, obj);
  }
  // One override serves both bases, so references taken through either interface share a single
  // count.
  uint32 PLUGIN_API addRef() override { return RefCounted::addRef(); }
  uint32 PLUGIN_API release() override { return RefCounted::release(); }
  void PLUGIN_API onTimer() override { Call(); }
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { Call(); }

  int calls = 0;
  std::function<void()> onCall;

private:
  // Counts before running onCall, so the callback already sees the current call included. An empty
  // std::function would throw if called, hence the test.
  void Call() {
    ++calls;
    if (onCall) onCall();
  }
};

} // namespace

TEST(PlugFrame, RunsTimersAndReadableDescriptorsUntilUnregistered) {
  auto frame = vst3host::MakeHostObject<vst3host::PlugFrame>();
  auto runLoop = vst3host::QueryInterface<Linux::IRunLoop>(static_cast<IPlugFrame*>(frame.Get()));
  ASSERT_TRUE(runLoop);
  auto timer = vst3host::MakeHostObject<CountingHandler>();
  auto reader = vst3host::MakeHostObject<CountingHandler>();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);

  EXPECT_EQ(runLoop->registerTimer(timer.Get(), 5), kResultOk);
  EXPECT_NE(runLoop->registerTimer(timer.Get(), 5), kResultOk) << "registered once";
  EXPECT_EQ(runLoop->registerEventHandler(reader.Get(), fds[0]), kResultOk);
  // The 2000 limit only bounds the wait, so a timer that never fires fails the test instead of
  // hanging it.
  EXPECT_TRUE(frame->Loop().RunUntil([&] { return timer->calls >= 3; }, 2000));
  EXPECT_EQ(reader->calls, 0) << "nothing to read yet";

  // A handler may take itself off the loop from inside its own call.
  reader->onCall = [&] { runLoop->unregisterEventHandler(reader.Get()); };
  // Nobody reads this byte, so the descriptor stays readable. A count of exactly 1 therefore shows
  // that unregistering from inside the call took effect before the next pass.
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  frame->Loop().RunFor(30);
  EXPECT_EQ(reader->calls, 1);
  // Only the timer is left; the refused second registration must not have been counted either.
  EXPECT_EQ(frame->Loop().Registrations(), 1u);
  EXPECT_EQ(runLoop->unregisterTimer(timer.Get()), kResultOk);
  EXPECT_NE(runLoop->unregisterTimer(timer.Get()), kResultOk);
  const int ticks = timer->calls;
  frame->Loop().RunFor(20);
  EXPECT_EQ(timer->calls, ticks);
  EXPECT_EQ(frame->Loop().Registrations(), 0u);
  close(fds[0]);
  close(fds[1]);
}
