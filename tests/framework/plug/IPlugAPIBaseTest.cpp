// Parameter roads, gesture counting, state roads and the idle tick of the plug-in base.
#include "IPlugAPIBase.h"
#include "UiLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace iplug;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Appends the parts; "text" + std::string would trip a false GCC 12 warning at -O3.
template <typename... Parts>
std::string Line(const Parts&... parts) {
  // The fold runs from the left, ((line += a) += b), so the parts are appended in argument order.
  std::string line;
  (line += ... += parts);
  return line;
}

// Three parameters; every hook and host call is recorded as one line.
class RecordingPlug : public IPlugAPIBase {
public:
  // Gain maps 0..1 to -10..10, so 0.75 is 5. Tap is 0 or 1, and Note runs from 0 to 3, so its
  // default of 1 is a third of the way.
  RecordingPlug() : IPlugAPIBase(Config{.nParams = 3}) {
    GetParam(0)->InitDouble("Gain", 0, -10, 10, 0.1);
    GetParam(1)->InitBool("Tap", false);
    GetParam(2)->InitEnum("Note", 1, 4);
  }
  // The timer has to stop here, while OnIdle and the log still exist. By the time the base
  // destructor runs, both are gone.
  ~RecordingPlug() override { StopIdleTimer(); }

  void OnParamChange(int idx, EParamSource source, int offset) override {
    // The source is logged as its number, and an offset of -1 appears on the roads that carry no
    // sample position. std::to_string prints six decimals, which the expected lines repeat.
    Log(Line("change ", std::to_string(idx), " src ", std::to_string(source), " @", std::to_string(offset), " = ",
             std::to_string(GetParam(idx)->Value())));
  }
  void OnParamChangeUI(int idx, EParamSource source) override {
    Log(Line("changeUI ", std::to_string(idx), " src ", std::to_string(source)));
  }
  void SendParameterValueFromDelegate(int idx, double value, bool normalized) override {
    Log(Line("delegate ", std::to_string(idx), " ", std::to_string(value), normalized ? " n" : ""));
  }
  void OnIdle() override {
    Log("idle");
    // The line is logged before this call and before the throw, so a tick leaves its mark even
    // when it fails.
    if (nestTick) TickIdle();
    if (throwInIdle) throw std::runtime_error("idle failed");
  }

  // Taking the log also empties it, so each check sees only what happened since the one before.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  bool nestTick = false;
  bool throwInIdle = false;

protected:
  void InformHostOfBeginEdit(int idx) override { Log(Line("begin ", std::to_string(idx))); }
  void InformHostOfPerformEdit(int idx, double n) override {
    Log(Line("perform ", std::to_string(idx), " ", std::to_string(n)));
  }
  void InformHostOfEndEdit(int idx) override { Log(Line("end ", std::to_string(idx))); }

private:
  void Log(std::string line) { log.push_back(std::move(line)); }
  std::vector<std::string> log;
};

// Holding the UI lock keeps the plug-in's own timer thread from ticking, as a host call does.
class PlugBaseTest : public testing::Test {
protected:
  // Declared ahead of the plug-in, the lock is taken before it is built and released after it is
  // destroyed.
  std::lock_guard<UiMutex> uiLock{UiLock()};
  RecordingPlug plug;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(PlugBaseTest, UiRoadStoresTellsTheHostInsideAGestureThenRunsTheHooks) {
  plug.BeginInformHostOfParamChange(0);
  plug.SendParameterValueFromUI(0, 0.75);
  plug.EndInformHostOfParamChange(0);
  // The host hears the new value before the plug-in's own hooks run, and both happen before the
  // gesture ends.
  EXPECT_EQ(plug.TakeLog(),
            (Log{"begin 0", "perform 0 0.750000", "change 0 src 3 @-1 = 5.000000", "changeUI 0 src 3", "end 0"}));
}

TEST_F(PlugBaseTest, NestedGesturesReachTheHostOnceAndStrayEndsAreIgnored) {
  // This end has no open gesture and must not push the count below zero, or the next begin would
  // be lost. After it the count goes 1, 2, 1, 0, and the host hears only the first begin and the
  // end that reaches 0. Both pairs of calls share that count.
  plug.EndInformHostOfParamChange(1);
  plug.BeginInformHostOfParamChangeFromUI(1);
  plug.BeginInformHostOfParamChange(1);
  plug.SendParameterValueFromUI(1, 1.0);
  plug.EndInformHostOfParamChange(1);
  plug.EndInformHostOfParamChangeFromUI(1);
  plug.EndInformHostOfParamChange(1);
  EXPECT_EQ(plug.TakeLog(),
            (Log{"begin 1", "perform 1 1.000000", "change 1 src 3 @-1 = 1.000000", "changeUI 1 src 3", "end 1"}));
}

TEST_F(PlugBaseTest, APerformOutsideAGestureIsWrappedInOne) {
  plug.SendParameterValueFromUI(0, 7.0); // clipped to 1
  // The gesture made for a lone value closes before the hooks run, unlike one the caller opened.
  EXPECT_EQ(plug.TakeLog(),
            (Log{"begin 0", "perform 0 1.000000", "end 0", "change 0 src 3 @-1 = 10.000000", "changeUI 0 src 3"}));
}

TEST_F(PlugBaseTest, HostRoadStoresCallsTheHandlerWithItsOffsetAndReachesTheEditorAtTheNextTick) {
  plug.SetParameterFromHost(2, 1.0, 100);
  plug.SetParameterFromHost(0, kNaN, 5);
  plug.SetParameterFromHost(7, 0.5, 5);
  // The NaN and the index 7 leave no line: both are dropped before the handler. The editor is not
  // told yet either.
  EXPECT_EQ(plug.TakeLog(), (Log{"change 2 src 1 @100 = 3.000000"}));
  plug.TickIdle();
  EXPECT_EQ(plug.TakeLog(), (Log{"delegate 2 1.000000 n", "idle"}));
  // The pending value was used up by the first tick, so the second has nothing to pass on.
  plug.TickIdle();
  EXPECT_EQ(plug.TakeLog(), (Log{"idle"}));
}

TEST_F(PlugBaseTest, ControllerRoadUpdatesTheEditorButNotTheChangeHandler) {
  EXPECT_TRUE(plug.SetParameterFromController(0, 0.25));
  EXPECT_EQ(plug.GetParam(0)->Value(), -5.0);
  // A NaN for a valid index still returns true but keeps the old value and notifies no one; only
  // an index out of range returns false.
  EXPECT_TRUE(plug.SetParameterFromController(0, kNaN));
  EXPECT_EQ(plug.GetParam(0)->Value(), -5.0);
  EXPECT_FALSE(plug.SetParameterFromController(3, 0.5));
  EXPECT_EQ(plug.TakeLog(), (Log{"changeUI 0 src 1", "delegate 0 0.250000 n"}));
}

TEST_F(PlugBaseTest, PlainParameterListSetsWhatItReachesSkipsNaNAndNotifiesEveryParameter) {
  // Three doubles end at position 24. A short list returns -1 but keeps what it did set, as 2.5
  // shows. Values are constrained on the way in: 99 becomes 10, 0.7 becomes 1, 2.4 becomes 2. A
  // fifth of this kind, with an extra value, leaves the surplus unread.
  struct Case {
    std::vector<double> values;
    int expectedPos;
    double gain, tap, note;
  } cases[] = {
      {{2.5, 1.0, 3.0}, 24, 2.5, 1.0, 3.0},        {{2.5}, -1, 2.5, 0.0, 1.0}, {{kNaN, 1.0, 2.0}, 24, 0.0, 1.0, 2.0},
      {{99.0, 0.7, 2.4, 5.0}, 24, 10.0, 1.0, 2.0}, {{}, -1, 0.0, 0.0, 1.0},
  };
  for (const auto& c : cases) {
    RecordingPlug fresh;
    IByteChunk chunk;
    for (double v : c.values) chunk.Put(&v);
    EXPECT_EQ(fresh.UnserializeParams(chunk, 0), c.expectedPos) << c.values.size();
    EXPECT_EQ(fresh.GetParam(0)->Value(), c.gain);
    EXPECT_EQ(fresh.GetParam(1)->Value(), c.tap);
    EXPECT_EQ(fresh.GetParam(2)->Value(), c.note);
    const Log log = fresh.TakeLog();
    // Each of the three parameters logs a change and a changeUI line even when the list was short
    // or empty, so entry 4 is the change of parameter 2.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[4].rfind("change 2 src 2 @-1", 0), 0u);
  }
}

TEST_F(PlugBaseTest, HostStateCarriesTheBypassFlagBehindThePlugInState) {
  plug.GetParam(0)->Set(4.5);
  plug.SetBypassed(true);
  IByteChunk saved;
  ASSERT_TRUE(plug.SaveHostState(saved));
  // Three doubles for the parameters, then four bytes for the bypass flag, 28 in all.
  EXPECT_EQ(saved.Size(), 3 * 8 + 4);

  RecordingPlug restored;
  ASSERT_TRUE(restored.RestoreHostState(saved));
  EXPECT_TRUE(restored.GetBypassed());
  EXPECT_EQ(restored.GetParam(0)->Value(), 4.5);
}

TEST_F(PlugBaseTest, AFailedRestoreLeavesTheBypassAlone) {
  plug.SetBypassed(true);
  IByteChunk shortState;
  const double one = 1.0;
  shortState.Put(&one);
  // Eight bytes cannot fill three parameters, so the restore fails before it gets to a flag.
  EXPECT_FALSE(plug.RestoreHostState(shortState));
  EXPECT_TRUE(plug.GetBypassed());

  // A state that ends right behind the values keeps the bypass too: there is no flag to read.
  IByteChunk noFlag;
  for (int i = 0; i < 3; ++i) noFlag.Put(&one);
  EXPECT_TRUE(plug.RestoreHostState(noFlag));
  EXPECT_TRUE(plug.GetBypassed());
}

TEST_F(PlugBaseTest, ARestoreOnAnotherThreadPostsTheEditorRefreshToTheNextTick) {
  IByteChunk state;
  plug.SaveHostState(state);
  plug.TakeLog();
  // This thread holds the UI lock while it joins, so a restore that waited for that lock would
  // never return.
  std::thread([&] { plug.RestoreHostState(state); }).join();
  Log log = plug.TakeLog();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("delegate", 0) == 0; }), 0);
  plug.TickIdle();
  log = plug.TakeLog();
  // The lines carry the defaults as normalized values: 0 in -10..10 is 0.5, and 1 in 0..3 is
  // 0.333333.
  EXPECT_EQ(log, (Log{"delegate 0 0.500000 n", "delegate 1 0.000000 n", "delegate 2 0.333333 n", "idle"}));
}

TEST_F(PlugBaseTest, IdleTicksNeverNestAndSurviveExceptions) {
  plug.nestTick = true;
  // The inner TickIdle returns without calling OnIdle; otherwise the two would call each other
  // without end.
  plug.TickIdle();
  EXPECT_EQ(plug.TakeLog(), (Log{"idle"}));
  plug.nestTick = false;
  plug.throwInIdle = true;
  plug.TickIdle();
  plug.throwInIdle = false;
  // This tick runs only if the guard against nesting was cleared when the one before it threw.
  plug.TickIdle();
  EXPECT_EQ(plug.TakeLog(), (Log{"idle", "idle"}));
}

TEST_F(PlugBaseTest, ResetRoadNotifiesEveryParameterWithoutChangingValues) {
  plug.GetParam(0)->Set(1.0);
  plug.NotifyAllParamsChanged(kReset);
  EXPECT_EQ(plug.TakeLog(), (Log{"change 0 src 0 @-1 = 1.000000", "changeUI 0 src 0", "change 1 src 0 @-1 = 0.000000",
                                 "changeUI 1 src 0", "change 2 src 0 @-1 = 1.000000", "changeUI 2 src 0"}));
}

TEST(PlugBaseTimer, TicksStartOnlyOnceTheCreatingCallHasReturned) {
  using namespace std::chrono_literals;
  // The optional lets the plug-in be built inside one locked scope and destroyed under a later
  // lock.
  std::optional<RecordingPlug> plug;
  {
    std::lock_guard lock(UiLock()); // as the factory holds it around construction
    plug.emplace();
    plug->StartIdleTimer();
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(plug->TakeLog().empty());
  }
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  size_t ticks = 0;
  while (ticks < 2 && std::chrono::steady_clock::now() < deadline) {
    // The sleep comes before the lock is taken, which gives the timer thread room to tick. The log
    // is then read under the lock, because ticks write to it.
    std::this_thread::sleep_for(5ms);
    std::lock_guard lock(UiLock());
    ticks += plug->TakeLog().size();
  }
  EXPECT_GE(ticks, 2u);
  // The destructor stops the timer while this thread holds the lock, so stopping must not depend
  // on a tick that is still waiting for it.
  std::lock_guard lock(UiLock()); // as the final release holds it
  plug.reset();
}
