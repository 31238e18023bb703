// The background thread of one plug-in instance that runs the update check's passes.
#pragma once

#include "UpdateCheck.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

namespace pelloquine::updates {

// The worker's time: the steady clock in the plug-in, a clock the test moves by hand in tests.
class WorkerClock {
public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~WorkerClock() = default;
  virtual TimePoint Now() = 0;
  // Blocks the worker until `deadline` or a stop request; true when a stop was requested.
  virtual bool WaitUntil(TimePoint deadline, std::stop_token stop) = 0;
};

// The steady clock; stateless, shared by every worker.
WorkerClock& SteadyWorkerClock();

// Runs the first pass 4000 ms plus a random 0 to 6000 ms after construction, then a pass whenever
// 600 seconds have passed since the end of the previous one. Whether a pass requests the feed is the
// check's decision. Destruction stops the thread at once, aborting a request in progress.
class UpdateCheckWorker {
public:
  static constexpr std::chrono::milliseconds kFirstDelay{4000};
  static constexpr std::int32_t kMaxFirstDelaySpreadMs = 6000;
  static constexpr std::chrono::seconds kPassInterval{600};

  explicit UpdateCheckWorker(std::shared_ptr<UpdateCheck> check);
  // For tests: `drawFirstDelaySpreadMs` gives the random part of the first delay, 0 to 6000.
  UpdateCheckWorker(std::shared_ptr<UpdateCheck> check, WorkerClock& clock,
                    std::function<std::int32_t()> drawFirstDelaySpreadMs);
  ~UpdateCheckWorker();

  UpdateCheckWorker(const UpdateCheckWorker&) = delete;
  UpdateCheckWorker& operator=(const UpdateCheckWorker&) = delete;

  // Requests the stop and joins the thread; returns promptly, also during a request. Idempotent.
  void Stop();

private:
  void RunThread(std::stop_token stop);
  void RunPass(std::stop_token stop);

  std::shared_ptr<UpdateCheck> mCheck; // keeps the check alive until the last pass has ended
  WorkerClock& mClock;
  std::function<std::int32_t()> mDrawFirstDelaySpreadMs;
  std::jthread mThread; // last, so the thread starts once everything above is set
};

} // namespace pelloquine::updates
