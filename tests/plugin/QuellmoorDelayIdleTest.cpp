// The idle handler with ticks driven by hand: tap tempo and its release, title and status lines, the
// meter and the repeats display fed, the restyle and when it waits, preset steps, and failing steps.
#include "PresetFixture.h"
#include "QuellmoorDelayFactory.h"

#include "IControls.h"
#include "OutputMeterControl.h"
#include "RepeatsDisplayControl.h"
#include "TestControls.h"
#include "TextProbe.h"

#include "host/AttributeList.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using namespace iplug::igraphics;
using pelloquine::controls::limiter_panel::OutputMeterControl;
using Steinberg::Vst::ChannelContext::IInfoListener;
using vst3host::ComponentHandler;

const IText kMeterText(12.f, IColor(255, 250, 250, 250), "Roboto-Regular");
// The text box of the meter's hold value. It sits below the bar that MakeMeter ends at y 348 and
// is centred on the same x, 57, so the two have to move together.
const IRECT kMeterHoldBox(35, 365, 79, 377);
// The presses in the restyle test go to 450, 250, the centre of this rectangle, so moving it means
// moving them as well.
const IRECT kHeldControl(400, 200, 500, 300);
// The exact text the idle handler writes for a new stereo instance. The two escaped bytes are the
// UTF-8 middle dot, and the space after each pair ends the hex escape. A new version number or
// latency changes this line.
const char* const kStereoStatus = "Quellmoor-delay 1.2.1 \xC2\xB7 0 samples latency \xC2\xB7 stereo in";

// Returns a raw pointer because AttachControl takes ownership of the control. Each layout run
// therefore needs a meter of its own.
OutputMeterControl* MakeMeter() {
  OutputMeterControl::Config config;
  config.label = "TAPE";
  config.rangeDb = 36.f;
  config.showRms = true;
  return new OutputMeterControl(IRECT(14, 282, 90, 380), IRECT(50, 290, 64, 348), IColor(255, 80, 200, 120), kMeterText,
                                kMeterText, kMeterText, config);
}

// Each test writes what audio thread, host or user would have changed, calls OnIdle itself and
// reads the outcome from parameters, controls or recorded host calls. A single call is one tick,
// so the tests can tell what happens in this tick from what waits for the next.
class IdleTest : public PresetTest {
protected:
  // The block processing alone writes these; here the test stands in for it.
  AudioThreadShared& Audio() { return const_cast<AudioThreadShared&>(delay.GetAudioShared()); }

  // Opens the headless editor with the controls the idle handler looks for, attached by tag as the
  // editor's layout attaches them, and a control bound to Feedback that the user can hold.
  IGraphicsHeadless& OpenEditor(bool withStatus = true) {
    // The plug-in keeps this function and runs it again for each rebuild, not just on opening.
    // That is why it counts its runs and why it captures the fixture rather than any control.
    delay.mLayoutFunc = [this, withStatus](IGraphics* ui) {
      ++layouts;
      ui->LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
      ui->AttachControl(new ITextControl(IRECT(28, 48, 836, 82), "QUELLMOOR-DELAY"), QuellmoorDelay::kTitleTag);
      if (withStatus) ui->AttachControl(new ITextControl(IRECT(150, 421, 850, 437), ""), QuellmoorDelay::kStatusTag);
      ui->AttachControl(MakeMeter(), QuellmoorDelay::kMeterTag);
      ui->AttachControl(new RepeatsDisplayControl(IRECT(28, 90, 972, 250), IColor(255, 80, 200, 120), kMeterText,
                                                  kMeterText, nullptr),
                        QuellmoorDelay::kRepeatsDisplayTag);
      // Assigned anew in each run, since a rebuild replaces the controls. Tests must read the
      // member after a rebuild and not keep an older copy of the pointer.
      held =
          static_cast<test::RecordingControl*>(ui->AttachControl(new test::RecordingControl(kHeldControl, kFeedback)));
    };
    // Runs the layout function once, so layouts is 1 when this returns and a test counts rebuilds
    // from there.
    delay.OpenWindow(nullptr);
    return static_cast<IGraphicsHeadless&>(*delay.GetUI());
  }
  // Needs an open editor with a text control under the tag, as neither the lookup nor the cast is
  // checked.
  std::string Text(int tag) const {
    return static_cast<const ITextControl*>(delay.GetUI()->GetControlWithTag(tag))->GetStr();
  }

  // What a host tells through the VST3 channel context.
  void ReportChannel(const char16_t* name, int64_t index, int64_t color) {
    // Builds a new list per call, so a report carries name, index and colour together. The colour
    // is VST3's 32-bit ARGB value: 0xFF3366CC is opaque with red 0x33, green 0x66 and blue 0xCC.
    auto list = vst3host::MakeHostObject<vst3host::AttributeList>();
    list->setString(Steinberg::Vst::ChannelContext::kChannelNameKey, name);
    list->setInt(Steinberg::Vst::ChannelContext::kChannelIndexKey, index);
    list->setInt(Steinberg::Vst::ChannelContext::kChannelColorKey, color);
    vst3host::QueryInterface<IInfoListener>(instance.component.Get())->setChannelContextInfos(list.Get());
  }

  // A save of a new preset over "Echo", which exists: it waits for the next tick and asks there.
  void LeaveSaveOverEchoPending() {
    // The factory preset loaded in between makes another preset current, so the second request is
    // aimed at an existing preset that is not the loaded one. The final check proves that no
    // question came before a tick. Being an ASSERT in a helper, it ends only the helper when it
    // fails, not the calling test.
    delay.Presets().SavePresetAsRequest("Echo");
    delay.Presets().LoadFactoryPreset("Ping and pong");
    delay.Presets().SavePresetAsRequest("Echo");
    ASSERT_TRUE(instance.TakeShown().empty());
  }

  // Runs of the layout function: 1 after opening, one more for each rebuild. Tests compare it
  // before and after a tick to see whether the editor was restyled.
  int layouts = 0;
  test::RecordingControl* held = nullptr;
};

TEST_F(IdleTest, ATappedIntervalSetsTheTimesUnlessSyncIsOn) {
  // An interval in seconds becomes milliseconds for the left time: 0.5 gives 500. With Link on,
  // the right parameter stays as it is; with Link off, it keeps its ratio to the left, so 400 and
  // 200 become 500 and 250. Results are held between 1 and 2000, so 3.0 s ends at 2000 and 0.0002
  // s, which is 0.2 ms, at 1. An interval of -1 means that nothing was tapped.
  const struct {
    const char* name;
    bool sync, link;
    double timeLms, timeRms, intervalSeconds;
    double expectLms, expectRms;
  } cases[] = {
      {"linked", false, true, 400, 200, 0.5, 500, 200},
      {"unlinked keeps the ratio", false, false, 400, 200, 0.5, 500, 250},
      {"linked, clamped", false, true, 400, 200, 3.0, 2000, 200},
      {"unlinked, both clamped", false, false, 1000, 1500, 3.0, 2000, 2000},
      {"shorter than 1 ms", false, false, 400, 200, 0.0002, 1, 1},
      {"sync on drops it", true, false, 400, 200, 0.5, 400, 200},
      {"nothing tapped", false, false, 400, 200, -1.0, 400, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    instance.Set(kSync, c.sync);
    instance.Set(kLink, c.link);
    instance.Set(kTimeL, c.timeLms);
    instance.Set(kTimeR, c.timeRms);
    // Empties the edit record, so that what is found after the tick was caused by the tick alone.
    instance.handler->TakeEdits();
    Audio().tappedInterval = c.intervalSeconds;
    delay.OnIdle();
    // The interval goes back to -1 even when Sync is on and the tap has no effect. Otherwise an
    // old tap would take hold later, once Sync is switched off.
    EXPECT_EQ(Audio().tappedInterval, -1.0) << "taken";
    EXPECT_NEAR(instance.Value(kTimeL), c.expectLms, 1e-9);
    EXPECT_NEAR(instance.Value(kTimeR), c.expectRms, 1e-9);
    const bool told = !instance.handler->TakeEdits().empty();
    // The left time is enough to decide this: in each case here it changes exactly when a tap is
    // applied, while the right one may stay put, as in the linked cases.
    EXPECT_EQ(told, c.expectLms != c.timeLms) << "the host hears of a tapped time as a user edit";
  }
}

TEST_F(IdleTest, TapIsReleasedWithinOneTickSoTheNextPressIsARisingEdgeAgain) {
  delay.SendParameterValueFromUI(kTap, 1.0);
  ASSERT_TRUE(Audio().tapPending);
  // Cleared by hand so that the last check can only pass through a new rising edge, not through
  // the flag left from the first press.
  Audio().tapPending = false; // the block processing took it
  instance.handler->TakeEdits();
  delay.OnIdle();
  EXPECT_EQ(instance.Value(kTap), 0.0);
  const std::vector<ComponentHandler::Edit> edits = instance.handler->TakeEdits();
  // VST3 frames a performEdit with beginEdit and endEdit, which makes three records for one
  // release. The middle one carries the value.
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[1].kind, ComponentHandler::EditKind::kPerform);
  EXPECT_EQ(edits[1].id, static_cast<Steinberg::Vst::ParamID>(kTap));
  EXPECT_EQ(edits[1].value, 0.0);
  // Without the release this would set 1 over 1, no edge would arise and tapPending would stay
  // false.
  delay.SendParameterValueFromUI(kTap, 1.0);
  EXPECT_TRUE(Audio().tapPending);
}

TEST_F(IdleTest, WithTheEditorClosedTheStepsThatNeedNoEditorStillAct) {
  delay.SetBypassed(true);
  Audio().meterPeak = 0.5f;
  Audio().meterFrames = 4;
  LeaveSaveOverEchoPending();
  // The user declines the overwrite. The request must be used up by the question itself and not by
  // a successful save, or the second tick would ask again.
  instance.answerYes = false;
  delay.OnIdle();
  EXPECT_TRUE(Audio().resetRequest) << "bypassed by the host: the next block starts clean";
  EXPECT_EQ(instance.TakeShown().size(), 1u) << "the pending save asks once";
  delay.OnIdle();
  EXPECT_TRUE(instance.TakeShown().empty());
  EXPECT_EQ(Audio().meterPeak, 0.5f) << "the meter values wait for an editor";
  EXPECT_EQ(Audio().meterFrames, 4);
}

TEST_F(IdleTest, APendingSaveRunsOnceAndTheSameTickSeesTheSavedPresetUnmodified) {
  LeaveSaveOverEchoPending();
  // Changed between the request and the tick. The preset is unmodified afterwards only if the save
  // takes the values of the tick, 77 included, and runs before the comparison with the stored
  // preset.
  instance.Set(kFeedback, 77);
  delay.OnIdle();
  EXPECT_EQ(instance.TakeShown().size(), 1u);
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Echo");
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified());
  delay.OnIdle();
  EXPECT_TRUE(instance.TakeShown().empty()) << "exactly once";
  instance.Set(kOutput, -6);
  delay.OnIdle();
  EXPECT_FALSE(delay.Presets().IsCurrentPresetModified()) << "Output never marks a preset modified";
  // Differs from the 77 just stored, so this proves that the comparison still works after the
  // Output change was ignored.
  instance.Set(kFeedback, 50);
  delay.OnIdle();
  EXPECT_TRUE(delay.Presets().IsCurrentPresetModified());
}

TEST_F(IdleTest, TheTitleFollowsTheTrackAndFallsBackWithoutHostInformation) {
  OpenEditor();
  delay.OnIdle();
  EXPECT_EQ(Text(QuellmoorDelay::kTitleTag), "QUELLMOOR-DELAY");
  ReportChannel(u"Bass", 2, 0);
  delay.OnIdle();
  EXPECT_EQ(Text(QuellmoorDelay::kTitleTag), "#2: Bass");
  // The index alone is not enough for a title: with an empty name the handler drops "#2" too and
  // goes back to the plug-in's name.
  ReportChannel(u"", 2, 0);
  delay.OnIdle();
  EXPECT_EQ(Text(QuellmoorDelay::kTitleTag), "QUELLMOOR-DELAY") << "an unnamed channel";
  ReportChannel(u"Bass", 2, 0);
  delay.OnIdle();
  ASSERT_EQ(Text(QuellmoorDelay::kTitleTag), "#2: Bass");
  // The editor stays open across terminate, so the next tick runs without host information and has
  // to replace the track title it wrote before.
  instance.component->terminate();
  delay.OnIdle();
  EXPECT_EQ(Text(QuellmoorDelay::kTitleTag), "QUELLMOOR-DELAY") << "after terminate the host tells nothing";
  delay.CloseWindow();
}

TEST_F(IdleTest, TheStatusLineNamesVersionLatencyAndInputKind) {
  OpenEditor();
  delay.OnIdle();
  EXPECT_EQ(Text(QuellmoorDelay::kStatusTag), kStereoStatus);
  // Detection matters to the text only in the auto mode. Left-only is listed with the flag on and
  // off and must read the same both times.
  const struct {
    InputMode mode;
    bool monoDetected;
    const char* ending;
  } cases[] = {
      {InputMode::kAuto, true, "mono in"},
      {InputMode::kLeftOnly, true, "left channel only"},
      {InputMode::kLeftOnly, false, "left channel only"},
      {InputMode::kStereo, false, "stereo in"},
  };
  for (const auto& c : cases) {
    Audio().inputMode = c.mode;
    Audio().monoDetected = c.monoDetected;
    delay.OnIdle();
    const std::string status = Text(QuellmoorDelay::kStatusTag);
    // Compares the end of the line only, starting at the separator after the latency, so the
    // version and the sample count play no part in these cases.
    EXPECT_TRUE(status.ends_with(std::string("latency \xC2\xB7 ") + c.ending)) << status;
  }
  delay.CloseWindow();
}

TEST_F(IdleTest, AStatusControlThatWasMissingIsWrittenOnceItExists) {
  IGraphicsHeadless& ui = OpenEditor(false);
  // This tick finds no status control. The text is the same on the next one, so a handler that
  // noted it as written here would leave the later control empty.
  delay.OnIdle();
  auto* status = static_cast<ITextControl*>(ui.AttachControl(new ITextControl(IRECT(150, 421, 850, 437), ""), 1));
  delay.OnIdle();
  EXPECT_STREQ(status->GetStr(), kStereoStatus);
  delay.CloseWindow();
}

TEST_F(IdleTest, TheMeterTakesWhatTheBlocksCollected) {
  IGraphicsHeadless& ui = OpenEditor();
  // The three values are what blocks gather between two ticks. The tick must set all of them back
  // to zero, or a later tick would count the same audio again.
  Audio().meterPeak = 0.5f; // -6.02 dB
  Audio().meterSumSquares = 2.0;
  Audio().meterFrames = 8;
  delay.OnIdle();
  EXPECT_EQ(Audio().meterPeak, 0.f);
  EXPECT_EQ(Audio().meterSumSquares, 0.0);
  EXPECT_EQ(Audio().meterFrames, 0);
  // The tick only hands the values to the meter; the text appears when a frame is drawn.
  ui.TickFrame();
  // The expected text is "−6.0" with the Unicode minus sign, from 20 · log10(0.5) = -6.02. The
  // literal is split because a 6 directly after the last escape would be read as one more hex
  // digit.
  EXPECT_TRUE(test::TextDrawnAt(ui, kMeterText,
                                "\xE2\x88\x92"
                                "6.0",
                                kMeterHoldBox))
      << "the hold line's value";
  delay.CloseWindow();
}

TEST_F(IdleTest, TheRepeatsWorkerIsFedAndItsPredictionReachesTheDisplay) {
  IGraphicsHeadless& ui = OpenEditor();
  // The pointer is kept across many ticks. That holds because no track colour is reported here, so
  // no tick rebuilds the editor and replaces the display.
  auto* display = static_cast<RepeatsDisplayControl*>(ui.GetControlWithTag(QuellmoorDelay::kRepeatsDisplayTag));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The prediction is computed on another thread and arrives at no fixed tick. The loop keeps
  // ticking to feed and collect, leaves as soon as the display has repeats, and gives up after 20
  // seconds.
  while (!display->HasRepeats() && std::chrono::steady_clock::now() < deadline) {
    delay.OnIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(display->HasRepeats());
  delay.CloseWindow();
}

TEST_F(IdleTest, TheDawColourRebuildsTheEditorOncePerChange) {
  OpenEditor();
  ASSERT_EQ(delay.GetAccentSetting(), kAccentDawColor);
  ASSERT_EQ(layouts, 1);
  delay.OnIdle();
  EXPECT_EQ(layouts, 1) << "no track colour, none before";
  ReportChannel(u"Bass", 2, 0xFF3366CC);
  // Changed before the tick that rebuilds, so the new control can show 61 only if the rebuild
  // passes the current parameter values on to it.
  instance.Set(kFeedback, 61);
  delay.OnIdle();
  EXPECT_EQ(layouts, 2);
  EXPECT_DOUBLE_EQ(held->GetValue(), delay.GetParam(kFeedback)->GetNormalized()) << "new controls get the values";
  delay.OnIdle();
  EXPECT_EQ(layouts, 2);
  ReportChannel(u"Bass", 2, 0xFF10CC20);
  delay.OnIdle();
  EXPECT_EQ(layouts, 3);

  // The change of setting costs one rebuild of its own. Only after it does the next colour report
  // show that a fixed accent ignores the track.
  delay.SetAccentSetting(1);
  delay.OnIdle();
  EXPECT_EQ(layouts, 4);
  ReportChannel(u"Bass", 2, 0xFF204060);
  delay.OnIdle();
  EXPECT_EQ(layouts, 4) << "other accents do not follow the track";
  delay.CloseWindow();
}

TEST_F(IdleTest, ARestyleWaitsWhileTheUserIsInTheMiddleOfSomething) {
  IGraphicsHeadless& ui = OpenEditor();
  IPopupMenu menu;
  menu.AddItem("One");
  IMouseMod left;
  left.L = true;
  IKeyPress escape;
  escape.key = EKey::Escape;
  // Each case is a pair: begin puts the editor into a busy state and end leaves it. The functions
  // look up held when they are called, so after a rebuild they act on the new control.
  const struct {
    const char* name;
    std::function<void()> begin, end;
  } cases[] = {
      {"mouse capture", [&] { ui.DispatchMouseDown(450, 250, left, 0); }, [&] { ui.DispatchMouseUp(450, 250, left); }},
      {"text entry", [&] { ui.CreateTextEntry(*held, kMeterText, kHeldControl, "61"); },
       [&] { ui.DispatchKeyDown(escape); }},
      {"popup menu", [&] { ui.CreatePopupMenu(*held, menu, kHeldControl); }, [&] { ui.DispatchKeyDown(escape); }},
  };
  int accent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs through 0, 1 and 2, starting from the DAW colour, so each setting differs from the one
    // before. Choosing the same accent again would raise no request and the case would prove
    // nothing.
    delay.SetAccentSetting(accent++);
    const int before = layouts;
    c.begin();
    delay.OnIdle();
    // Two ticks, because the request has to survive being put off more than once.
    delay.OnIdle();
    EXPECT_EQ(layouts, before);
    c.end();
    delay.OnIdle();
    EXPECT_EQ(layouts, before + 1) << "the request waited for the next free tick";
  }

  // A message box opened by a control: a tick inside its loop (not ours) still may not rebuild.
  delay.SetAccentSetting(accent);
  const int before = layouts;
  // The script runs while ShowMessageBox has not yet returned, so the tick in it meets an open
  // box. The rebuild is expected from the first tick after the box has closed.
  ui.SetMessageBoxScript([&](const MessageBoxView&) {
    delay.OnIdle();
    EXPECT_EQ(layouts, before) << "message box";
    return kOK;
  });
  ui.ShowMessageBox("Hello", "Test", kMB_OK);
  delay.OnIdle();
  EXPECT_EQ(layouts, before + 1);
  delay.CloseWindow();
}

TEST_F(IdleTest, ATickInsideTheHandlersOwnMessageBoxReturnsAtOnce) {
  IGraphicsHeadless& ui = OpenEditor();
  LeaveSaveOverEchoPending();
  // With Sync on, a tick would throw the tapped interval away, and the last check could not tell
  // whether it was used.
  instance.Set(kSync, 0);
  int questions = 0;
  ui.SetMessageBoxScript([&](const MessageBoxView& box) {
    ++questions;
    EXPECT_EQ(box.Caption(), "Save preset");
    // Tap and interval are set while the outer tick waits for the answer. If both are unchanged
    // after the inner OnIdle, it returned before doing any step.
    instance.Set(kTap, 1);
    Audio().tappedInterval = 0.25;
    delay.OnIdle(); // would ask again, release Tap and take the interval if it ran
    EXPECT_EQ(instance.Value(kTap), 1.0);
    EXPECT_EQ(Audio().tappedInterval, 0.25);
    return kYES;
  });
  delay.OnIdle();
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(delay.Presets().GetCurrentPresetName(), "Echo");
  delay.OnIdle();
  EXPECT_EQ(instance.Value(kTap), 0.0) << "the next tick runs normally";
  // The interval of 0.25 s left alone by the inner tick is now applied as 250 ms.
  EXPECT_NEAR(instance.Value(kTimeL), 250.0, 1e-9);
  delay.CloseWindow();
}

// Without an editor the module's idle timer ticks an instance from the factory, on its own.
TEST(IdleTimer, TicksAnInstanceFromTheFactoryWithoutAnEditor) {
  auto component = vst3host::ComPtr<Steinberg::FUnknown>::Adopt(CreateInstance(nullptr));
  ASSERT_TRUE(component);
  auto controller = vst3host::QueryInterface<Steinberg::Vst::IEditController>(component.Get());
  // Nothing in this test calls OnIdle, so Tap can return to 0 only through a tick of the module's
  // timer. The wait below ends with the release or after 5 seconds.
  controller->setParamNormalized(kTap, 1.0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (controller->getParamNormalized(kTap) != 0.0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(controller->getParamNormalized(kTap), 0.0) << "released by a tick";
}

// A host whose REAPER functions fail with an exception: the title and colour steps fail, the rest of
// the tick still runs.
bool ThrowingTrackName(void*, const char*, char*, bool) { throw std::runtime_error("host failure"); }
double ThrowingTrackValue(void*, const char*) { throw std::runtime_error("host failure"); }
// Does nothing, but gives the plug-in an address when it asks for this function, so the throwing
// ones are not the only ones found.
void ColorFromNative(int, int*, int*, int*) {}
// Only its address is used, as the opaque track handle that getReaperParent returns.
int gTrack;

// Plays host application and REAPER host in one object. The plug-in reaches the second interface
// through queryInterface on the first, and from there the functions by name.
class ThrowingReaper : public Steinberg::Vst::IHostApplication, public Steinberg::IReaperHostApplication {
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    // FUnknown is a base of both interfaces. It is always answered through IHostApplication, so
    // that each request for it yields the same pointer, as COM identity demands.
    if (FUnknown::kIid.Matches(iid) || IHostApplication::kIid.Matches(iid))
      *obj = static_cast<IHostApplication*>(this);
    else if (IReaperHostApplication::kIid.Matches(iid))
      *obj = static_cast<IReaperHostApplication*>(this);
    else
      return *obj = nullptr, Steinberg::kNoInterface;
    return Steinberg::kResultOk;
  }
  // Fixed counts, because the object lives on the test's stack: no release may delete it, and it
  // has to outlive the component.
  Steinberg::uint32 PLUGIN_API addRef() override { return 2; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override {
    name[0] = 0;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override {
    return *obj = nullptr, Steinberg::kNoInterface;
  }
  void* PLUGIN_API getReaperApi(const char* name) override {
    if (std::strcmp(name, "GetSetMediaTrackInfo_String") == 0) return reinterpret_cast<void*>(&ThrowingTrackName);
    if (std::strcmp(name, "GetMediaTrackInfo_Value") == 0) return reinterpret_cast<void*>(&ThrowingTrackValue);
    if (std::strcmp(name, "ColorFromNative") == 0) return reinterpret_cast<void*>(&ColorFromNative);
    return nullptr;
  }
  void* PLUGIN_API getReaperParent(Steinberg::uint32) override { return &gTrack; }
  void* PLUGIN_API reaperExtended(Steinberg::uint32, void*, void*, void*) override { return nullptr; }
};

TEST(IdleFailures, AStepThatThrowsLeavesTheOtherStepsAndTheNextTickRunning) {
  std::unique_lock<iplug::UiMutex> uiLock{iplug::UiLock()};
  ThrowingReaper reaper;
  auto* delay = new QuellmoorDelay(iplug::InstanceInfo{}, MakeHeadlessGraphics);
  // Adopts the reference that new created. The raw delay pointer stays valid as long as component
  // does, which is destroyed before the host and the lock declared above it.
  auto component = vst3host::ComPtr<Steinberg::Vst::IComponent>::Adopt(static_cast<Steinberg::Vst::IComponent*>(delay));
  ASSERT_EQ(component->initialize(static_cast<Steinberg::Vst::IHostApplication*>(&reaper)), Steinberg::kResultOk);
  delay->OpenWindow(nullptr);
  auto* status = dynamic_cast<ITextControl*>(delay->GetUI()->GetControlWithTag(1));
  ASSERT_NE(status, nullptr) << "the editor opens although the host's functions throw";
  // The second round shows that a failure neither stops later ticks nor switches steps off: Tap is
  // set again and must be released again.
  for (int tick = 0; tick < 2; ++tick) {
    delay->GetParam(kTap)->Set(1);
    EXPECT_NO_THROW(delay->OnIdle());
    EXPECT_EQ(delay->GetParam(kTap)->Value(), 0.0) << "a step before the failing ones";
    EXPECT_STREQ(status->GetStr(), kStereoStatus) << "a step after them";
  }
  delay->CloseWindow();
  component->terminate();
}

// A host whose REAPER functions count the calls that come from a thread other than the test's own.
std::thread::id gTestThread;
// Atomic because the increments would come from the timer's thread while the test reads on its
// own.
std::atomic<int> gCallsOffTestThread{0};
void CountCaller() {
  if (std::this_thread::get_id() != gTestThread) ++gCallsOffTestThread;
}
bool CountingTrackName(void*, const char*, char*, bool) { return CountCaller(), false; }
double CountingTrackValue(void*, const char*) { return CountCaller(), 0.0; }

// Replaces only the two track functions; other names, ColorFromNative among them, are answered by
// the base class.
class CountingReaper : public ThrowingReaper {
public:
  void* PLUGIN_API getReaperApi(const char* name) override {
    if (std::strcmp(name, "GetSetMediaTrackInfo_String") == 0) return reinterpret_cast<void*>(&CountingTrackName);
    if (std::strcmp(name, "GetMediaTrackInfo_Value") == 0) return reinterpret_cast<void*>(&CountingTrackValue);
    return ThrowingReaper::getReaperApi(name);
  }
};

// The host's track functions belong to its UI thread: the module's timer never calls them.
TEST(IdleTimer, LeavesTheHostsTrackFunctionsAloneWithTheDawColourAccent) {
  // Set before the instance exists, so the timer cannot reach a counting function while the thread
  // id is still unset.
  gTestThread = std::this_thread::get_id();
  gCallsOffTestThread = 0;
  CountingReaper reaper;
  auto unknown = vst3host::ComPtr<Steinberg::FUnknown>::Adopt(CreateInstance(nullptr));
  auto component = vst3host::QueryInterface<Steinberg::Vst::IComponent>(unknown.Get());
  auto controller = vst3host::QueryInterface<Steinberg::Vst::IEditController>(unknown.Get());
  {
    // Held for the setup only. The loop below waits for the timer and must not keep the UI lock
    // meanwhile.
    std::lock_guard lock(iplug::UiLock());
    ASSERT_EQ(component->initialize(static_cast<Steinberg::Vst::IHostApplication*>(&reaper)), Steinberg::kResultOk);
    // With this accent the plug-in has a use for the track colour. Under a fixed one, a count of
    // zero would say little.
    ASSERT_EQ(dynamic_cast<QuellmoorDelay&>(*component.Get()).GetAccentSetting(), kAccentDawColor);
  }
  for (int tick = 0; tick < 5; ++tick) { // each released Tap is one more tick of the timer
    controller->setParamNormalized(kTap, 1.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (controller->getParamNormalized(kTap) != 0.0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(controller->getParamNormalized(kTap), 0.0) << "released by a tick";
  }
  EXPECT_EQ(gCallsOffTestThread.load(), 0);
  std::lock_guard lock(iplug::UiLock());
  component->terminate();
}

} // namespace
