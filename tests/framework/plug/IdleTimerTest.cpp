// The module's idle timer: instances tick only between joining and leaving, one at a time, under the UI lock.
#include "IPlugAPIBase.h"
#include "IdleTimer.h"
#include "UiLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using iplug::IdleTimer;
using iplug::UiLock;

namespace {

constexpr auto kThreePeriods = 3 * IdleTimer::kPeriod;

// Waits for a condition the timer thread brings about.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class CountingPlug : public iplug::IPlugAPIBase {
public:
  CountingPlug() : IPlugAPIBase(iplug::Config{.nParams = 1}) {}
  ~CountingPlug() override { StopIdleTimer(); }
  void OnIdle() override {
    if (!OnIdleTimerThread()) elsewhere = true;
    ++ticks;
    if (onIdle) onIdle();
  }
  std::atomic<int> ticks{0};
  std::atomic<bool> elsewhere{false};
  std::function<void()> onIdle; // set before the instance joins
};

} // namespace

TEST(IdleTimer, TicksAnInstanceOnlyBetweenJoiningAndLeaving) {
  CountingPlug plug;
  std::this_thread::sleep_for(kThreePeriods);
  EXPECT_EQ(plug.ticks, 0); // constructing joins nothing
  plug.StartIdleTimer();
  ASSERT_TRUE(WaitFor([&] { return plug.ticks >= 3; }));
  EXPECT_FALSE(plug.elsewhere);
  plug.StopIdleTimer();
  const int ticksAtStop = plug.ticks;
  std::this_thread::sleep_for(kThreePeriods);
  EXPECT_EQ(plug.ticks, ticksAtStop);
  plug.StartIdleTimer(); // a stop is for good
  std::this_thread::sleep_for(kThreePeriods);
  EXPECT_EQ(plug.ticks, ticksAtStop);
}

TEST(IdleTimer, NoTickReachesAnInstanceWhileItIsBuiltOrTornDown) {
  struct Witness {
    std::atomic<bool> built{false}, tornDown{false}, tickedHalfBuilt{false}, tickedTornDown{false};
    std::atomic<int> ticks{0};
  } witness;
  // Slow in both directions and built without the UI lock, so that a timer started by the base
  // constructor, or still running in the destructor, would be caught ticking.
  class SlowPlug : public iplug::IPlugAPIBase {
  public:
    explicit SlowPlug(Witness& w) : IPlugAPIBase(iplug::Config{.nParams = 19}), mWitness(w) {
      std::this_thread::sleep_for(kThreePeriods);
      mWitness.built = true;
    }
    ~SlowPlug() override {
      StopIdleTimer();
      mWitness.tornDown = true;
      std::this_thread::sleep_for(kThreePeriods);
    }
    void OnIdle() override {
      mWitness.tickedHalfBuilt = mWitness.tickedHalfBuilt || !mWitness.built;
      mWitness.tickedTornDown = mWitness.tickedTornDown || mWitness.tornDown;
      ++mWitness.ticks;
    }

  private:
    Witness& mWitness;
  };

  CountingPlug other; // keeps the timer busy throughout
  other.StartIdleTimer();
  auto plug = std::make_unique<SlowPlug>(witness);
  plug->StartIdleTimer();
  ASSERT_TRUE(WaitFor([&] { return witness.ticks >= 2; }));
  plug.reset();
  EXPECT_FALSE(witness.tickedHalfBuilt);
  EXPECT_FALSE(witness.tickedTornDown);
  EXPECT_GT(other.ticks, 0);
}

TEST(IdleTimer, LeavingWaitsForTheInstancesTickInProgress) {
  CountingPlug plug;
  std::atomic<bool> inTick{false};
  plug.onIdle = [&] {
    inTick = true;
    std::this_thread::sleep_for(kThreePeriods);
    inTick = false;
  };
  plug.StartIdleTimer();
  ASSERT_TRUE(WaitFor([&] { return inTick.load(); }));
  plug.StopIdleTimer(); // from a thread that does not hold the UI lock
  EXPECT_FALSE(inTick);
}

TEST(IdleTimer, SixtyFourInstancesTickOnOneThreadOneAtATimeOutsideUiCalls) {
  constexpr int kInstances = 64;
  std::atomic<int> ticking{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::unique_ptr<CountingPlug>> plugs;
  for (int i = 0; i < kInstances; ++i) {
    plugs.push_back(std::make_unique<CountingPlug>());
    plugs.back()->onIdle = [&, first = i == 0] {
      overlapped = overlapped || ++ticking > 1;
      std::this_thread::yield();
      --ticking;
      if (first) throw std::runtime_error("one failing idle handler"); // costs no one else a tick
    };
  }
  {
    std::lock_guard lock(UiLock()); // as a host call holds it
    for (auto& plug : plugs) plug->StartIdleTimer();
    std::this_thread::sleep_for(kThreePeriods);
    for (auto& plug : plugs) EXPECT_EQ(plug->ticks, 0);
  }
  ASSERT_TRUE(WaitFor([&] {
    for (auto& plug : plugs)
      if (plug->ticks < 3) return false;
    return true;
  }));
  EXPECT_FALSE(overlapped);
  for (auto& plug : plugs) EXPECT_FALSE(plug->elsewhere);
  {
    std::lock_guard lock(UiLock());
    int ticksHeld = 0;
    for (auto& plug : plugs) ticksHeld += plug->ticks;
    std::this_thread::sleep_for(kThreePeriods);
    int ticksAfter = 0;
    for (auto& plug : plugs) ticksAfter += plug->ticks;
    EXPECT_EQ(ticksAfter, ticksHeld);
  }
}

TEST(IdleTimer, AnInstanceLeavingDuringARoundCostsTheOthersNoTick) {
  struct Case {
    int leaver; // stopped by the middle instance in its first tick
    int leaverTicks;
  } cases[] = {{0, 1}, {2, 0}}; // ticked before the middle one in that round, or not yet
  for (const auto& c : cases) {
    std::vector<std::unique_ptr<CountingPlug>> plugs;
    for (int i = 0; i < 3; ++i) plugs.push_back(std::make_unique<CountingPlug>());
    plugs[1]->onIdle = [&] {
      if (plugs[1]->ticks == 1) plugs[c.leaver]->StopIdleTimer();
    };
    {
      std::lock_guard lock(UiLock()); // all three in the same first round
      for (auto& plug : plugs) plug->StartIdleTimer();
    }
    ASSERT_TRUE(WaitFor([&] { return plugs[1]->ticks >= 5; }));
    std::lock_guard lock(UiLock()); // between rounds
    const int stayer = 2 - c.leaver;
    EXPECT_EQ(plugs[c.leaver]->ticks, c.leaverTicks) << c.leaver;
    EXPECT_EQ(plugs[stayer]->ticks, plugs[1]->ticks) << c.leaver;
  }
}

namespace {

// Destroyed after every static that the timer and the UI lock could have made for themselves.
struct ReleasedAtExit {
  ~ReleasedAtExit() { plug.reset(); }
  std::unique_ptr<CountingPlug> plug;
} gReleasedAtExit;

} // namespace

TEST(IdleTimer, AnInstanceCanStillLeaveFromAStaticDestructorAtExit) {
  gReleasedAtExit.plug = std::make_unique<CountingPlug>();
  gReleasedAtExit.plug->StartIdleTimer();
  ASSERT_TRUE(WaitFor([] { return gReleasedAtExit.plug->ticks >= 1; }));
  // The process ends with the instance still joined, as with a host that destroys it late.
}
