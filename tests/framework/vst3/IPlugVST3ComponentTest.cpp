// Identity, lifecycle, buses, parameters as the host sees them, controller calls and channel context.
#include "TestPlug.h"

#include "Unicode.h"
#include "host/AttributeList.h"

#include "vst3/interfaces/Factory.h"
#include "vst3/interfaces/PlugView.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Drives one plug-in object the way a host does and checks return codes, out-parameters and the
// plug-in's own state. `component`, `processor` and `controller` are interface pointers to that
// single object, so a call through one shows through the others, while `plug` reaches the same
// instance directly. A test first calls `initialize` or `StartProcessing`, since parameters and
// buses are examined on an initialized object. `handler` collects the edits the plug-in sends
// back, and `uiLock` decides when the timer thread may run. The two text helpers translate between
// the host's UTF-16 strings and the UTF-8 literals used here.
std::string Utf8(const char16_t* text) { return iplug::Utf16ToUtf8(text, 128); }

// The returned string is built from the buffer up to its first zero, so it owns its text and holds
// at most 255 units.
std::u16string Utf16(const std::string& text) {
  char16_t buffer[256];
  iplug::CopyUtf8ToUtf16(text, buffer, 256);
  return buffer;
}

} // namespace

TEST_F(WrapperTest, AnswersItsInterfacesOnOneIdentityAndRefusesTheRest) {
  // This first pointer is the reference identity. Its reference is held until the end of the test,
  // so the address stays comparable throughout the loop.
  void* unknown = nullptr;
  ASSERT_EQ(component->queryInterface(FUnknown::kIid.Data(), &unknown), kResultOk);
  struct Case {
    const InterfaceId& iid;
    bool offered;
  } cases[] = {
      {FUnknown::kIid, true},
      {IPluginBase::kIid, true},
      {IComponent::kIid, true},
      {IAudioProcessor::kIid, true},
      {IEditController::kIid, true},
      {IEditController2::kIid, true},
      {IProcessContextRequirements::kIid, true},
      {ChannelContext::IInfoListener::kIid, true},
      {IConnectionPoint::kIid, false},
      {IPluginFactory::kIid, false},
      {IPlugView::kIid, false},
  };
  for (FUnknown* from : {static_cast<FUnknown*>(processor.Get()), static_cast<FUnknown*>(controller.Get())}) {
    for (const auto& c : cases) {
      // The pointer starts as a non-null dummy, so a refusal passes only if `queryInterface`
      // itself writes null.
      void* obj = reinterpret_cast<void*>(1);
      const tresult result = from->queryInterface(c.iid.Data(), &obj);
      EXPECT_EQ(result == kResultOk, c.offered);
      EXPECT_EQ(obj != nullptr, c.offered);
      // Each successful query adds a reference, which has to be given back here to keep the
      // object's count balanced.
      if (obj) static_cast<FUnknown*>(obj)->release();
    }
    // Asking for `FUnknown` must give the same address whether the question goes through the
    // processor or the controller; hosts compare this pointer to tell objects apart.
    void* again = nullptr;
    from->queryInterface(FUnknown::kIid.Data(), &again);
    EXPECT_EQ(again, unknown);
    static_cast<FUnknown*>(again)->release();
  }
  static_cast<FUnknown*>(unknown)->release();
  TUID cid;
  // The edit controller is answered by the component itself, so there is no separate controller
  // class to name.
  EXPECT_EQ(component->getControllerClassId(cid), kNotImplemented);
}

TEST_F(WrapperTest, InitializeRunsTheResetRoadAndCanBeRepeatedAfterTerminate) {
  EXPECT_EQ(component->initialize(host.Get()), kResultOk);
  // Initializing reports each of the three parameters once, in index order, with source 0 and
  // offset -1. Changes that arrive in a block carry source 1 and a real sample offset instead. The
  // host bypass does not appear.
  EXPECT_EQ(plug->changes,
            (std::vector<std::string>{"change 0 src 0 @-1", "change 1 src 0 @-1", "change 2 src 0 @-1"}));
  EXPECT_EQ(plug->GetHostName(), "Quellmoor test host");
  // The controller pointer leads to the object already initialized through `component`, so this
  // counts as a second call. Only `terminate` makes `initialize` succeed again, as the loop below
  // shows.
  EXPECT_EQ(controller->initialize(host.Get()), kResultFalse); // once per object
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(component->terminate(), kResultOk);
    EXPECT_EQ(component->initialize(host.Get()), kResultOk);
  }
  EXPECT_EQ(component->terminate(), kResultOk);
  EXPECT_EQ(component->initialize(nullptr), kResultOk);
}

TEST_F(WrapperTest, OffersOneMainBusEachWayStereoByDefault) {
  component->initialize(host.Get());
  EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(component->getBusCount(kEvent, kInput), 0);
  BusInfo info{};
  ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, info), kResultOk);
  EXPECT_EQ(info.channelCount, 2);
  EXPECT_EQ(Utf8(info.name), "Output");
  EXPECT_EQ(info.busType, kMain);
  EXPECT_EQ(info.flags, BusInfo::kDefaultActive);
  EXPECT_EQ(component->getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
  EXPECT_EQ(component->getBusInfo(kEvent, kInput, 0, info), kInvalidArgument);
  // The values lie just above and just below the two valid directions. A count has no error code
  // to return and answers 0, while the other calls refuse the argument.
  for (const BusDirection invalid : {BusDirection(2), BusDirection(-1)}) {
    EXPECT_EQ(component->getBusCount(kAudio, invalid), 0);
    EXPECT_EQ(component->getBusInfo(kAudio, invalid, 0, info), kInvalidArgument);
    EXPECT_EQ(component->activateBus(kAudio, invalid, 0, true), kInvalidArgument);
  }
  EXPECT_EQ(component->activateBus(kAudio, kInput, 0, true), kResultTrue);
  EXPECT_EQ(component->activateBus(kAudio, kInput, 1, true), kInvalidArgument);
}

TEST_F(WrapperTest, AcceptsTheListedLayoutsAndOffersTheNearestForOthers) {
  constexpr SpeakerArrangement kMono = SpeakerArr::kMono, kStereo = SpeakerArr::kStereo;
  // An arrangement is a bit mask with one bit per speaker; 0x3F has six bits set, so it stands for
  // six channels.
  constexpr SpeakerArrangement k51 = 0x3F;
  // `result` says whether the request was taken as asked, and the last two fields give the layout
  // in force afterwards. A refusal can still change the layout: stereo in with mono out answers
  // `kResultFalse` and leaves mono to mono.
  struct Case {
    SpeakerArrangement in, out;
    tresult result;
    SpeakerArrangement nowIn, nowOut;
  } cases[] = {
      {kMono, kMono, kResultTrue, kMono, kMono},
      {kMono, kStereo, kResultTrue, kMono, kStereo},
      {kStereo, kStereo, kResultTrue, kStereo, kStereo},
      {kStereo, kMono, kResultFalse, kMono, kMono},
      {kMono, k51, kResultFalse, kMono, kStereo},
      {k51, k51, kResultFalse, kStereo, kStereo},
      {SpeakerArr::kEmpty, kStereo, kResultFalse, kMono, kStereo},
  };
  component->initialize(host.Get());
  // The cases run on one instance without a reset, so each starts from the layout the previous one
  // left. The refused stereo to mono case, for instance, has to move away from stereo to stereo.
  for (const auto& c : cases) {
    SpeakerArrangement in = c.in, out = c.out;
    EXPECT_EQ(processor->setBusArrangements(&in, 1, &out, 1), c.result) << std::hex << c.in << " " << c.out;
    SpeakerArrangement nowIn = 0, nowOut = 0;
    processor->getBusArrangement(kInput, 0, nowIn);
    processor->getBusArrangement(kOutput, 0, nowOut);
    EXPECT_EQ(nowIn, c.nowIn) << std::hex << c.in << " " << c.out;
    EXPECT_EQ(nowOut, c.nowOut) << std::hex << c.in << " " << c.out;
    BusInfo info{};
    component->getBusInfo(kAudio, kOutput, 0, info);
    // The bus description must follow the negotiated layout: mono has one bit set and gives 1,
    // stereo has two and gives 2.
    EXPECT_EQ(info.channelCount, std::popcount(c.nowOut));
  }
  // Two input buses, or a change while active, are refused and change nothing.
  SpeakerArrangement two[2] = {kMono, kMono}, stereo = kStereo;
  EXPECT_EQ(processor->setBusArrangements(two, 2, &stereo, 1), kResultFalse);
  component->setActive(true);
  SpeakerArrangement mono = kMono;
  EXPECT_EQ(processor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
  SpeakerArrangement now = 0;
  processor->getBusArrangement(kOutput, 0, now);
  // The last table case left a stereo output, so finding stereo here shows that the mono request
  // had no effect.
  EXPECT_EQ(now, kStereo);
}

TEST_F(WrapperTest, DescribesEveryParameterAndTheHostBypass) {
  component->initialize(host.Get());
  // Three parameters belong to the plug-in and the host bypass is appended as the fourth.
  ASSERT_EQ(controller->getParameterCount(), 4);
  // Index and ID agree for the plug-in's own parameters but not for the bypass, which has index 3
  // and ID 65536. A step count is one less than the number of values, so "Choice" with 3 steps has
  // four entries, and its default entry 1 normalizes to 1/3.
  struct Case {
    int index;
    ParamID id;
    const char* title;
    const char* units;
    int32 stepCount;
    double defaultNormalized;
    int32 flags;
  } cases[] = {
      {0, 0, "Gain", "dB", 0, 0.5, ParameterInfo::kCanAutomate},
      {1, 1, "Switch", "", 1, 0.0, ParameterInfo::kCanAutomate},
      {2, 2, "Choice", "", 3, 1.0 / 3.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsList},
      {3, 65536, "Bypass", "", 1, 0.0, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass | ParameterInfo::kIsList},
  };
  for (const auto& c : cases) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(c.index, info), kResultOk);
    EXPECT_EQ(info.id, c.id);
    EXPECT_EQ(Utf8(info.title), c.title);
    EXPECT_EQ(Utf8(info.units), c.units);
    EXPECT_EQ(info.stepCount, c.stepCount);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, c.defaultNormalized);
    EXPECT_EQ(info.unitId, kRootUnitId);
    EXPECT_EQ(info.flags, c.flags) << c.title;
  }
  ParameterInfo info{};
  EXPECT_EQ(controller->getParameterInfo(4, info), kInvalidArgument);
  EXPECT_EQ(controller->getParameterInfo(-1, info), kInvalidArgument);
}

TEST_F(WrapperTest, ConvertsBetweenTextsAndValuesBothWays) {
  component->initialize(host.Get());
  // Gain runs linearly from -24 to 24, so 0.5 reads "0.0". The bypass is a switch, so an
  // in-between value such as 0.2 still gives one of its two texts, here "off".
  struct Case {
    ParamID id;
    double normalized;
    const char* text;
  } toText[] = {
      {0, 0.0, "-24.0"}, {0, 1.0, "24.0"},   {0, 0.5, "0.0"},     {1, 1.0, "on"},
      {2, 1.0, "c3"},    {65536, 1.0, "on"}, {65536, 0.2, "off"},
  };
  for (const auto& c : toText) {
    String128 text = {};
    ASSERT_EQ(controller->getParamStringByValue(c.id, c.normalized, text), kResultOk);
    EXPECT_EQ(Utf8(text), c.text) << c.id << " " << c.normalized;
  }
  String128 text = {};
  EXPECT_EQ(controller->getParamStringByValue(9, 0.5, text), kInvalidArgument);

  // "12 dB" gives (12 + 24) / 48 = 0.75, so a trailing unit is accepted. A list parameter is
  // matched by entry name: "c2" is entry 2 of 0 to 3 and gives 2/3, while the bare number "2" is
  // refused. For refused texts the last field is not compared.
  struct Parse {
    ParamID id;
    const char* text;
    tresult result;
    double normalized;
  } fromText[] = {
      {0, "12 dB", kResultOk, 0.75}, {0, "loud", kResultFalse, 0},  {2, "c2", kResultOk, 2.0 / 3.0},
      {2, "2", kResultFalse, 0},     {65536, "on", kResultOk, 1.0}, {65536, "maybe", kResultFalse, 0},
  };
  for (const auto& c : fromText) {
    // The string is a named, non-const local because the call takes a writable character pointer
    // that must stay valid while it runs.
    std::u16string input = Utf16(c.text);
    ParamValue value = -1;
    EXPECT_EQ(controller->getParamValueByString(c.id, input.data(), value), c.result) << c.text;
    if (c.result == kResultOk) {
      EXPECT_DOUBLE_EQ(value, c.normalized) << c.text;
    }
  }
  EXPECT_EQ(controller->normalizedParamToPlain(0, 1.0), 24.0);
  EXPECT_EQ(controller->plainParamToNormalized(0, -24.0), 0.0);
  // Halfway along three steps is 1.5, which has to land on a whole entry and rounds up to 2.
  EXPECT_EQ(controller->normalizedParamToPlain(2, 0.5), 2.0);
}

TEST_F(WrapperTest, ControllerValuesComeFromTheOneStoredValue) {
  component->initialize(host.Get());
  // 0.75 of the 48 dB range above -24 is 12, and the plug-in's own parameter shows it at once
  // because no second copy is kept for the controller.
  EXPECT_EQ(controller->setParamNormalized(0, 0.75), kResultOk);
  EXPECT_EQ(plug->GetParam(0)->Value(), 12.0);
  EXPECT_EQ(controller->getParamNormalized(0), 0.75);
  // A NaN is answered with `kResultOk` but not stored, so the gain stays at 12. An unknown ID, as
  // in the next call, gives `kResultFalse`.
  EXPECT_EQ(controller->setParamNormalized(0, std::numeric_limits<double>::quiet_NaN()), kResultOk);
  EXPECT_EQ(plug->GetParam(0)->Value(), 12.0);
  EXPECT_EQ(controller->setParamNormalized(5, 0.5), kResultFalse);
  // The bypass has no entry among the plug-in's parameters; its value is the bypass flag, read
  // back as 1.0.
  EXPECT_EQ(controller->setParamNormalized(65536, 1.0), kResultOk);
  EXPECT_TRUE(plug->GetBypassed());
  EXPECT_EQ(controller->getParamNormalized(65536), 1.0);
  // The controller road never calls the change handler (3 resets from initialize only).
  EXPECT_EQ(plug->changes.size(), 3u);
  EXPECT_EQ(controller->createView(ViewType::kEditor), nullptr);
}

TEST_F(WrapperTest, UiEditsReachTheHostInsideAGesture) {
  StartProcessing();
  plug->BeginInformHostOfParamChange(1);
  plug->SendParameterValueFromUI(1, 1.0);
  plug->EndInformHostOfParamChange(1);
  // No begin or end surrounds this edit, yet the host must still see a complete gesture, so the
  // wrapper adds both. With the explicit gesture above, that makes six records.
  plug->SendParameterValueFromUI(0, 0.25);
  using Kind = vst3host::ComponentHandler::EditKind;
  const auto edits = handler->TakeEdits();
  // This has to stop the test on a mismatch, because the loop below indexes two arrays of exactly
  // six entries.
  ASSERT_EQ(edits.size(), 6u);
  const Kind kinds[] = {Kind::kBegin, Kind::kPerform, Kind::kEnd, Kind::kBegin, Kind::kPerform, Kind::kEnd};
  const ParamID ids[] = {1, 1, 1, 0, 0, 0};
  for (size_t i = 0; i < edits.size(); ++i) {
    EXPECT_EQ(edits[i].kind, kinds[i]) << i;
    EXPECT_EQ(edits[i].id, ids[i]) << i;
  }
  EXPECT_EQ(edits[4].value, 0.25);
}

TEST_F(WrapperTest, AsksForTempoAndTransportAndReportsAnInfiniteTail) {
  auto requirements = vst3host::QueryInterface<IProcessContextRequirements>(component.Get());
  ASSERT_TRUE(requirements);
  EXPECT_TRUE(requirements->getProcessContextRequirements() & IProcessContextRequirements::kNeedTempo);
  EXPECT_EQ(processor->getTailSamples(), kInfiniteTail);
  EXPECT_EQ(processor->getLatencySamples(), 0u);
  EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultTrue);
  EXPECT_EQ(processor->canProcessSampleSize(7), kResultFalse);
}

TEST_F(WrapperTest, ChannelContextKeepsWhatTheHostReports) {
  auto listener = vst3host::QueryInterface<ChannelContext::IInfoListener>(component.Get());
  ASSERT_TRUE(listener);
  EXPECT_EQ(plug->GetChannelName(), "");
  EXPECT_EQ(plug->GetChannelColor(), 0u);

  auto list = vst3host::MakeHostObject<vst3host::AttributeList>();
  // 0xD800 is the first half of a surrogate pair with no second half. It becomes the replacement
  // character U+FFFD, bytes EF BF BD in UTF-8, and the "!" after it survives.
  const char16_t name[] = {u'V', u'o', u'x', 0xD800, u'!', 0};
  list->setString(ChannelContext::kChannelNameKey, name);
  // 2^40 does not fit the 32-bit index, so it is clamped to the largest `int32` rather than cut to
  // its low bits, which would give 0.
  list->setInt(ChannelContext::kChannelIndexKey, int64(1) << 40);
  // The colour, unlike the index, keeps its low 32 bits: 0x7FFF3366CC becomes 0xFF3366CC.
  list->setInt(ChannelContext::kChannelColorKey, int64(0x7FFF3366CC));
  EXPECT_EQ(listener->setChannelContextInfos(list.Get()), kResultOk);
  EXPECT_EQ(plug->GetChannelName(), "Vox\xEF\xBF\xBD!");
  EXPECT_EQ(plug->GetChannelIndex(), std::numeric_limits<int32>::max());
  EXPECT_EQ(plug->GetChannelColor(), 0xFF3366CCu);

  // Keys that are absent keep their values; a long name is read whole when its length is given.
  auto second = vst3host::MakeHostObject<vst3host::AttributeList>();
  // 300 characters exceed the 128 units of a `String128`, so a reader limited to that size would
  // cut the name short.
  const std::u16string longName(300, u'x');
  second->setString(ChannelContext::kChannelNameKey, longName.c_str());
  second->setInt(ChannelContext::kChannelNameLengthKey, 300);
  listener->setChannelContextInfos(second.Get());
  EXPECT_EQ(plug->GetChannelName(), std::string(300, 'x'));
  EXPECT_EQ(plug->GetChannelColor(), 0xFF3366CCu);
  EXPECT_EQ(listener->setChannelContextInfos(nullptr), kInvalidArgument);
}

TEST_F(WrapperTest, EditsFromAnIdleTickOnTheTimerThreadWaitForTheNextHostCall) {
  StartProcessing();
  std::atomic<bool> edited{false};
  plug->onIdle = [&] {
    // `exchange` returns the old value, so only the first tick sends an edit. Later ticks would
    // otherwise add gestures and upset the count of three below.
    if (!edited.exchange(true)) plug->SendParameterValueFromUI(TestPlug::kSwitch, 1.0);
  };
  plug->StartIdleTimer();
  uiLock.unlock(); // let the module's timer thread tick
  // The deadline bounds the wait, so a timer that never ticks fails the assertion below instead of
  // hanging the run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!edited && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // `edited` turns true before the edit is sent. The tick runs under this same lock, so taking it
  // back waits until that tick has finished.
  uiLock.lock();
  ASSERT_TRUE(edited);
  EXPECT_TRUE(handler->TakeEdits().empty()); // never called from the timer thread

  String128 text = {};
  // The call concerns gain, not the switch that was edited; entering the wrapper on this thread is
  // what delivers the waiting gesture.
  controller->getParamStringByValue(0, 0.5, text); // any host call on the UI thread
  using Kind = vst3host::ComponentHandler::EditKind;
  const auto edits = handler->TakeEdits();
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0].kind, Kind::kBegin);
  EXPECT_EQ(edits[1].kind, Kind::kPerform);
  EXPECT_EQ(edits[2].kind, Kind::kEnd);
  EXPECT_EQ(edits[1].id, static_cast<ParamID>(TestPlug::kSwitch));
}
