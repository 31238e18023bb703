// The update worker's schedule on a clock the test moves by hand, and how promptly it stops.
#include "UpdateCheckWorker.h"

#include "LoopbackHttpServer.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace pelloquine::updates {
namespace {

using namespace std::chrono_literals;
using TimePoint = WorkerClock::TimePoint;

// Time moves only when the test says so; records every wait the worker begins.
class ManualClock final : public WorkerClock {
public:
  // An hour past the clock's zero point, so a default TimePoint never passes for a reading of this
  // clock.
  static constexpr TimePoint kStart{std::chrono::hours(1)};

  TimePoint Now() override {
    const std::lock_guard lock(mMutex);
    return mNow;
  }

  bool WaitUntil(TimePoint deadline, std::stop_token stop) override {
    std::unique_lock lock(mMutex);
    // Recorded under the same lock that the wait releases. A test that has seen this deadline may
    // call Advance at once: the predicate is checked against the new time either way, and no
    // wake-up is lost.
    mDeadlines.push_back(deadline);
    // Wakes AwaitWait; the same condition variable also carries Advance's signal to the worker.
    mChanged.notify_all();
    // The stop token makes a stop request end this wait as well, though time stands still.
    mChanged.wait(lock, stop, [&] { return mNow >= deadline; });
    return stop.stop_requested();
  }

  void Advance(std::chrono::milliseconds step) {
    {
      const std::lock_guard lock(mMutex);
      mNow += step;
    }
    mChanged.notify_all();
  }

  // The deadline of the worker's n-th wait (counting from 1), once it has begun.
  TimePoint AwaitWait(std::size_t n) {
    std::unique_lock lock(mMutex);
    // Five seconds of real time, so a worker that got stuck fails the test instead of hanging it.
    if (!mChanged.wait_for(lock, 5s, [&] { return mDeadlines.size() >= n; }))
      throw std::runtime_error("the worker never began wait " + std::to_string(n));
    return mDeadlines[n - 1];
  }

private:
  std::mutex mMutex;
  std::condition_variable_any mChanged;
  TimePoint mNow = kStart;
  std::vector<TimePoint> mDeadlines;
};

// Counts the passes through the check's mayCheck, which each pass asks once while the marker is absent.
class UpdateCheckWorkerTest : public testing::Test {
protected:
  std::shared_ptr<UpdateCheck> MakeCheck(std::function<bool()> mayCheck) {
    UpdateCheck::Config config = MakeUpdateCheckConfig("quellmoor-delay", "1.2.1");
    // Keeps cache and marker out of the user's own data folder.
    config.folder = mTemp.Path();
    config.mayCheck = std::move(mayCheck);
    return std::make_shared<UpdateCheck>(std::move(config));
  }
  std::shared_ptr<UpdateCheck> MakeCountingCheck() {
    // Counts the pass and answers no, so the pass ends without a request.
    return MakeCheck([this] { return ++mPasses, false; });
  }

  qm::test::TempFolder mTemp;
  ManualClock mClock;
  // Raised on the worker's thread and read on the test's, hence atomic.
  std::atomic<int> mPasses{0};
};

class FirstDelay : public UpdateCheckWorkerTest, public testing::WithParamInterface<std::int32_t> {};

TEST_P(FirstDelay, IsFourSecondsPlusTheRandomPart) {
  const std::int32_t spreadMs = GetParam();
  UpdateCheckWorker worker(MakeCountingCheck(), mClock, [=] { return spreadMs; });
  const TimePoint firstDeadline = mClock.AwaitWait(1);
  EXPECT_EQ(firstDeadline - ManualClock::kStart, 4000ms + std::chrono::milliseconds(spreadMs));
  EXPECT_EQ(mPasses, 0);

  mClock.Advance(4000ms + std::chrono::milliseconds(spreadMs));
  // The second wait begins only after the first pass is over, so the count can be compared without
  // a race.
  mClock.AwaitWait(2);
  EXPECT_EQ(mPasses, 1);
}

// The deadlines are 4, 5.234 and 10 seconds after the start.
INSTANTIATE_TEST_SUITE_P(Spreads, FirstDelay, testing::Values(0, 1234, 6000));

TEST_F(UpdateCheckWorkerTest, LaterPassesCome600SecondsAfterTheEndOfThePrevious) {
  // Each pass takes seven seconds of the worker's clock.
  const auto check = MakeCheck([this] {
    // Runs on the worker's thread in the middle of a pass, so time has moved on when the worker
    // sets its next deadline.
    mClock.Advance(7s);
    return ++mPasses, false;
  });
  UpdateCheckWorker worker(check, mClock, [] { return 0; });
  mClock.AwaitWait(1);
  mClock.Advance(4s);
  const TimePoint secondDeadline = mClock.AwaitWait(2);
  EXPECT_EQ(mPasses, 1);
  // The pass starts at second 4 and ends at 11, so the next is due at 611, not at 604.
  EXPECT_EQ(secondDeadline, ManualClock::kStart + 4s + 7s + 600s);

  mClock.Advance(600s);
  // The second pass runs from 611 to 618, which puts the third deadline at second 1218.
  EXPECT_EQ(mClock.AwaitWait(3), secondDeadline + 7s + 600s);
  EXPECT_EQ(mPasses, 2);
}

TEST_F(UpdateCheckWorkerTest, AFailingPassDoesNotEndTheWorker) {
  const auto check = MakeCheck([this]() -> bool {
    // The exception leaves the check in the middle of its pass; the waits that follow show that
    // the worker carried on with its usual schedule.
    if (++mPasses == 1) throw std::runtime_error("first pass fails");
    return false;
  });
  UpdateCheckWorker worker(check, mClock, [] { return 0; });
  mClock.AwaitWait(1);
  mClock.Advance(4s);
  mClock.AwaitWait(2);
  mClock.Advance(600s);
  mClock.AwaitWait(3);
  EXPECT_EQ(mPasses, 2);
}

TEST_F(UpdateCheckWorkerTest, AFailedDrawOfTheFirstDelayOnlyLosesItsRandomPart) {
  const auto failingDraw = []() -> std::int32_t { throw std::runtime_error("no entropy"); };
  UpdateCheckWorker worker(MakeCountingCheck(), mClock, failingDraw);
  // The draw threw, so the random part counts as zero and the fixed four seconds remain.
  EXPECT_EQ(mClock.AwaitWait(1) - ManualClock::kStart, 4000ms);
  mClock.Advance(4s);
  mClock.AwaitWait(2);
  EXPECT_EQ(mPasses, 1);
}

// A clock that fails on the worker's first wait.
class FailingClock final : public WorkerClock {
public:
  TimePoint Now() override { return {}; }
  bool WaitUntil(TimePoint, std::stop_token) override {
    mWaited = true;
    // Thrown on the worker's own thread, where an exception that nobody catches would end the
    // whole process.
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }
  std::atomic<bool> mWaited{false};
};

TEST_F(UpdateCheckWorkerTest, AFailingClockEndsTheWorkerQuietly) {
  FailingClock clock;
  UpdateCheckWorker worker(MakeCountingCheck(), clock, [] { return 0; });
  while (!clock.mWaited) std::this_thread::yield();
  worker.Stop(); // the thread has ended, or is about to, without taking the process down
  EXPECT_EQ(mPasses, 0);
}

TEST_F(UpdateCheckWorkerTest, StoppingDuringTheFirstWaitEndsAtOnceWithoutAPass) {
  UpdateCheckWorker worker(MakeCountingCheck(), mClock, [] { return 6000; });
  mClock.AwaitWait(1);
  worker.Stop();
  // Stopping a stopped worker must do nothing.
  worker.Stop();
  EXPECT_EQ(mPasses, 0);
}

TEST_F(UpdateCheckWorkerTest, DestroyingAFreshWorkerOnTheSteadyClockReturnsPromptly) {
  const auto check = MakeCountingCheck();
  const auto start = std::chrono::steady_clock::now();
  { UpdateCheckWorker worker(check); }
  // The first delay is at least four seconds, so returning within half a second shows that the
  // wait was cut short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(mPasses, 0);
}

TEST_F(UpdateCheckWorkerTest, StoppingDuringAFeedRequestAbortsIt) {
  // Takes the request and never answers, so the fetch is still waiting when the worker is stopped.
  test::LoopbackHttpServer server(test::LoopbackHttpServer::Script::Silent);
  std::shared_ptr<UpdateCheck> check;
  {
    // The address is taken while the check is made, so the variable can be restored before the
    // worker starts.
    const qm::test::ScopedEnvironment feed("PELLOQUINE_UPDATES_URL", server.Url());
    // The default fetch: an HTTP request with an eight-second time-out.
    check = MakeCheck([] { return true; });
  }
  UpdateCheckWorker worker(check, mClock, [] { return 0; });
  mClock.AwaitWait(1);
  mClock.Advance(4s);
  // Makes sure that the request is under way; otherwise Stop might merely end a pass that had not
  // yet fetched.
  ASSERT_TRUE(server.WaitForRequests(1, 5s));

  const auto start = std::chrono::steady_clock::now();
  worker.Stop();
  // Far below the eight-second time-out, so only an aborted request can finish in time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

} // namespace
} // namespace pelloquine::updates
