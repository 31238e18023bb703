// Tests of the repeats worker: unchanged requests, debounce, abandoning outdated simulations,
// publication and shutdown.
#include "RepeatsSimulator.h"
#include "RepeatsWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The left time doubles as a tag: FakeSimulation copies it into its result, so a test can tell
// which request a prediction belongs to.
RepeatsRequest RequestWithLeftTime(double leftSec) {
  RepeatsRequest request;
  request.settings.timeLeftSec = leftSec;
  return request;
}

// Requests with this feedback simulate until they are told they are stale; others finish at once.
constexpr double kEndlessFeedback = 0.9;
// Requests with this feedback throw, as an allocation failure would.
constexpr double kThrowingFeedback = 0.8;

// Stands in for the simulator: records what it was asked and when, and tags its one result with
// the request's left time.
class FakeSimulation {
public:
  struct Run {
    RepeatsRequest request;
    Clock::time_point start;
    // Stays false for a run that was abandoned or threw, so it separates those from runs that
    // delivered a result.
    bool finished = false;
  };

  // The returned function holds a pointer to this object, and the worker calls it on its own
  // thread. The fake must therefore outlive the worker, which is why tests declare it first.
  RepeatsWorker::Simulation Function() {
    return
        [this](const RepeatsRequest& request, std::vector<RepeatInfo>& results, const std::function<bool()>& isStale) {
          // Recorded before the run can throw or block, so WaitForRuns also sees runs that never
          // finish.
          const size_t run = Record(request);
          if (request.settings.feedback == kThrowingFeedback) throw std::bad_alloc();
          if (request.settings.feedback == kEndlessFeedback) {
            while (!isStale()) std::this_thread::sleep_for(milliseconds(1));
            // Returns false and leaves the results untouched, as a run that was told to stop.
            return false;
          }
          results.assign(1, RepeatInfo{request.settings.timeLeftSec, false, 1, -6.0, 1000.0, 0.0});
          Finish(run);
          return true;
        };
  }

  // Returns a copy made under the lock, so a test can walk through it while the worker's thread
  // adds further runs.
  std::vector<Run> Runs() {
    std::lock_guard lock(mMutex);
    return mRuns;
  }

  // Waits until runs have started, not until they have finished. Gives up after 2000 polls of at
  // least 1 ms, so a worker that hangs fails the test instead of blocking it.
  bool WaitForRuns(size_t count) {
    for (int i = 0; i < 2000; ++i) {
      if (Runs().size() >= count) return true;
      std::this_thread::sleep_for(milliseconds(1));
    }
    return false;
  }

private:
  // Hands back an index rather than a reference, because a later push_back may move the entries.
  size_t Record(const RepeatsRequest& request) {
    std::lock_guard lock(mMutex);
    mRuns.push_back({request, Clock::now(), false});
    return mRuns.size() - 1;
  }

  void Finish(size_t run) {
    std::lock_guard lock(mMutex);
    mRuns[run].finished = true;
  }

  // Guards mRuns, which the test's thread reads while the worker's thread writes.
  std::mutex mMutex;
  std::vector<Run> mRuns;
};

// Polls the way the idle handler does, for up to two seconds.
std::vector<RepeatInfo> WaitForResults(RepeatsWorker& worker, bool displayHasData = true) {
  std::vector<RepeatInfo> results;
  for (int i = 0; i < 2000; ++i) {
    // With displayHasData true, only a prediction that hasn't been taken yet counts, so a second
    // wait doesn't return the same one again.
    if (worker.TakeResults(displayHasData, results)) return results;
    std::this_thread::sleep_for(milliseconds(1));
  }
  // Reports the failure without stopping the test and returns an empty list, so callers check the
  // size before they read an entry.
  ADD_FAILURE() << "no results published";
  return results;
}

// Polls until the published prediction is the one for the given left time.
bool WaitForPredictionOf(RepeatsWorker& worker, double leftSec) {
  std::vector<RepeatInfo> results;
  for (int i = 0; i < 2000; ++i) {
    // Passing false also accepts predictions taken before, so polling simply goes on past earlier
    // ones. The exact comparison works because the fake passes the time through unchanged; callers
    // must compute leftSec just as they did for the request.
    if (worker.TakeResults(false, results) && results.size() == 1 && results[0].timeSec == leftSec) return true;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return false;
}

TEST(RepeatsWorker, RequestsThatPredictTheSameEchoesStartNoSimulation) {
  FakeSimulation simulation;
  RepeatsWorker worker(simulation.Function());
  RepeatsRequest request = RequestWithLeftTime(0.3);
  worker.Request(request);
  WaitForResults(worker);

  worker.Request(request);
  request.settings.wobble = 2.0; // the prediction ignores wow and flutter
  worker.Request(request);
  // Longer than the 40 ms debounce, so a simulation started by mistake would be on record by now.
  std::this_thread::sleep_for(milliseconds(100));

  EXPECT_EQ(simulation.Runs().size(), 1u);
  std::vector<RepeatInfo> results;
  EXPECT_FALSE(worker.TakeResults(true, results));
}

TEST(RepeatsWorker, ABurstOfChangesSimulatesOnlyTheLastAfterTheDebounce) {
  FakeSimulation simulation;
  RepeatsWorker worker(simulation.Function());
  Clock::time_point lastRequest;
  for (int i = 1; i <= 10; ++i) {
    // Read before the call to Request, so a delay between the two lines can only make the measured
    // gap longer, never too short.
    lastRequest = Clock::now();
    worker.Request(RequestWithLeftTime(0.1 * i));
  }
  const auto results = WaitForResults(worker);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_DOUBLE_EQ(results[0].timeSec, 1.0);

  const auto runs = simulation.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_GE(runs[0].start - lastRequest, RepeatsWorker::kDebounce);
}

TEST(RepeatsWorker, ChangesWhileTurningAKnobWaitForFortyMillisecondsOfQuiet) {
  FakeSimulation simulation;
  RepeatsWorker worker(simulation.Function());
  std::vector<Clock::time_point> requestTimes;
  for (int i = 1; i <= 10; ++i) {
    requestTimes.push_back(Clock::now());
    worker.Request(RequestWithLeftTime(0.1 * i));
    // Half the debounce, so normally each change restarts the wait. A sleep may overrun, though,
    // and let an earlier request through, so the test doesn't count the runs.
    std::this_thread::sleep_for(milliseconds(20));
  }
  ASSERT_TRUE(WaitForPredictionOf(worker, 0.1 * 10));
  // However the threads were scheduled, no simulation starts within 40 ms of its request.
  for (const auto& run : simulation.Runs()) {
    // Turns the tag back into the position of its request: 0.3 * 10 rounds to 3, which is index 2.
    // Rounding is needed because 0.1 * i isn't exact.
    const auto index = static_cast<size_t>(std::lround(run.request.settings.timeLeftSec * 10.0)) - 1;
    EXPECT_GE(run.start - requestTimes.at(index), RepeatsWorker::kDebounce);
  }
}

TEST(RepeatsWorker, AChangeAbandonsTheRunningSimulation) {
  FakeSimulation simulation;
  RepeatsWorker worker(simulation.Function());
  RepeatsRequest endless = RequestWithLeftTime(0.5);
  endless.settings.feedback = kEndlessFeedback;
  worker.Request(endless);
  // Without this wait the second request could replace the first during its debounce, and no
  // running simulation would be abandoned.
  ASSERT_TRUE(simulation.WaitForRuns(1));

  const Clock::time_point change = Clock::now();
  worker.Request(RequestWithLeftTime(0.7));
  const auto results = WaitForResults(worker);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_DOUBLE_EQ(results[0].timeSec, 0.7);

  const auto runs = simulation.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[0].finished);
  // The new request gets a full debounce of its own, although a simulation was already running
  // when it came.
  EXPECT_GE(runs[1].start - change, RepeatsWorker::kDebounce);
}

TEST(RepeatsWorker, AReopenedDisplayGetsTheLastPredictionAgain) {
  FakeSimulation simulation;
  RepeatsWorker worker(simulation.Function());
  worker.Request(RequestWithLeftTime(0.4));
  WaitForResults(worker);

  std::vector<RepeatInfo> results;
  EXPECT_FALSE(worker.TakeResults(true, results)) << "taken once already";
  // Taking a prediction doesn't discard it: the worker keeps the last one for a display that has
  // lost its data.
  ASSERT_TRUE(worker.TakeResults(false, results)) << "a display without data takes what is there";
  ASSERT_EQ(results.size(), 1u);
  EXPECT_DOUBLE_EQ(results[0].timeSec, 0.4);
}

TEST(RepeatsWorker, ASimulationThatThrowsKeepsTheLastPredictionAndTheWorkerAlive) {
  FakeSimulation simulation;
  RepeatsWorker worker(simulation.Function());
  worker.Request(RequestWithLeftTime(0.2));
  WaitForResults(worker);

  RepeatsRequest throwing = RequestWithLeftTime(0.3);
  throwing.settings.feedback = kThrowingFeedback;
  worker.Request(throwing);
  // Returns once the throwing run is recorded, which may be just before the exception itself. The
  // earlier prediction has to be readable at either moment.
  ASSERT_TRUE(simulation.WaitForRuns(2));
  std::vector<RepeatInfo> results;
  ASSERT_TRUE(worker.TakeResults(false, results));
  EXPECT_DOUBLE_EQ(results[0].timeSec, 0.2);

  // An exception that left a thread's function would end the process, so a further result shows
  // that the worker caught it and still takes requests.
  worker.Request(RequestWithLeftTime(0.6));
  results = WaitForResults(worker);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_DOUBLE_EQ(results[0].timeSec, 0.6);
}

TEST(RepeatsWorker, DestroyingItStopsARunningSimulationPromptly) {
  FakeSimulation simulation;
  auto worker = std::make_unique<RepeatsWorker>(simulation.Function());
  RepeatsRequest endless = RequestWithLeftTime(0.5);
  endless.settings.feedback = kEndlessFeedback;
  worker->Request(endless);
  ASSERT_TRUE(simulation.WaitForRuns(1));

  const Clock::time_point start = Clock::now();
  // The endless run returns only once its callback reports stale, so shutdown has to count as
  // stale too, not just a newer request.
  worker.reset();
  EXPECT_LT(Clock::now() - start, milliseconds(500));
}

TEST(RepeatsWorker, DestroyingItWhileItDebouncesOrBeforeAnyRequestReturnsAtOnce) {
  FakeSimulation simulation;
  const Clock::time_point start = Clock::now();
  {
    RepeatsWorker unused(simulation.Function());
    RepeatsWorker debouncing(simulation.Function());
    // The worker is destroyed right after this call, normally well within the 40 ms, so the
    // waiting request must be dropped and not simulated first.
    debouncing.Request(RequestWithLeftTime(0.5));
  }
  EXPECT_LT(Clock::now() - start, milliseconds(500));
  EXPECT_TRUE(simulation.Runs().empty());
}

TEST(RepeatsWorker, PublishesWhatTheSimulatorPredicts) {
  RepeatsRequest request = RequestWithLeftTime(0.12);
  request.settings.timeRightSec = 0.18;
  request.settings.feedback = 0.4;
  request.driveDb = 6.0;
  // Built without a function, the worker uses its default simulation. Its result must equal a
  // direct run exactly, so the worker may not alter the request or the echoes.
  RepeatsWorker worker;
  worker.Request(request);
  const auto published = WaitForResults(worker);

  RepeatsSimulator simulator;
  std::vector<RepeatInfo> expected;
  ASSERT_TRUE(simulator.Simulate(request, expected, {}));
  EXPECT_EQ(published, expected);
}

} // namespace
