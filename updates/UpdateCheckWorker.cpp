// The update worker's thread and the steady worker clock.
#include "UpdateCheckWorker.h"

#include <condition_variable>
#include <mutex>
#include <random>

namespace pelloquine::updates {

namespace {

class SteadyClock final : public WorkerClock {
public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }

  bool WaitUntil(TimePoint deadline, std::stop_token stop) override {
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    // Nothing but the stop request or the deadline ends the wait.
    wakeUp.wait_until(lock, stop, deadline, [] { return false; });
    return stop.stop_requested();
  }
};

std::int32_t DrawFirstDelaySpreadMs() {
  std::random_device seedSource;
  std::mt19937 generator(seedSource());
  std::uniform_int_distribution<std::int32_t> spread(0, UpdateCheckWorker::kMaxFirstDelaySpreadMs);
  return spread(generator);
}

} // namespace

// Never destroyed: a worker may still wait on it while a host destroys its instance from a static
// destructor of its own, after this module's have run.
WorkerClock& SteadyWorkerClock() {
  static SteadyClock* const clock = new SteadyClock;
  return *clock;
}

UpdateCheckWorker::UpdateCheckWorker(std::shared_ptr<UpdateCheck> check)
    : UpdateCheckWorker(std::move(check), SteadyWorkerClock(), DrawFirstDelaySpreadMs) {}

UpdateCheckWorker::UpdateCheckWorker(std::shared_ptr<UpdateCheck> check, WorkerClock& clock,
                                     std::function<std::int32_t()> drawFirstDelaySpreadMs)
    : mCheck(std::move(check)),
      mClock(clock),
      mDrawFirstDelaySpreadMs(std::move(drawFirstDelaySpreadMs)),
      mThread([this](std::stop_token stop) { RunThread(std::move(stop)); }) {}

UpdateCheckWorker::~UpdateCheckWorker() { Stop(); }

void UpdateCheckWorker::Stop() {
  if (!mThread.joinable()) return;
  mThread.request_stop(); // also wakes the wait and aborts a request in progress
  mThread.join();
}

void UpdateCheckWorker::RunThread(std::stop_token stop) {
  // Nothing may escape into the host from this thread: a failed draw only loses the random part of the
  // first delay, and a failing clock ends the worker quietly.
  try {
    std::int32_t spreadMs = 0;
    try {
      spreadMs = mDrawFirstDelaySpreadMs();
    } catch (...) {
    }
    if (mClock.WaitUntil(mClock.Now() + kFirstDelay + std::chrono::milliseconds(spreadMs), stop)) return;
    RunPass(stop);
    // The stop request wakes the wait itself, so there is no need to poll for it.
    while (!mClock.WaitUntil(mClock.Now() + kPassInterval, stop)) RunPass(stop);
  } catch (...) {
  }
}

void UpdateCheckWorker::RunPass(std::stop_token stop) {
  // Background work fails silently; nothing may escape into the host from this thread.
  try {
    RefreshUpdateCheck(*mCheck, std::move(stop));
  } catch (...) {
  }
}

} // namespace pelloquine::updates
