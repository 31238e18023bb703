// The repeats worker's requests, debounce, cancellation and publication.
#include "RepeatsWorker.h"

#include "RepeatsSimulator.h"

#include <system_error>

RepeatsWorker::RepeatsWorker() : RepeatsWorker(Simulation{}) {}

RepeatsWorker::RepeatsWorker(Simulation simulation) : mSimulation(std::move(simulation)) {}

RepeatsWorker::~RepeatsWorker() {
  {
    std::lock_guard lock(mMutex);
    mStopRequested = true;
  }
  mWakeUp.notify_all();
  if (mThread.joinable()) mThread.join();
}

void RepeatsWorker::Request(const RepeatsRequest& request) {
  {
    std::lock_guard lock(mMutex);
    const bool unchanged = mHasRequest && request.PredictsSameAs(mRequest);
    if (unchanged && mThreadRunning) return;
    if (!unchanged) {
      mRequest = request;
      mHasRequest = true;
      ++mGeneration;
      mRequestTime = Clock::now();
    }
    if (!mThreadRunning) StartThreadLocked();
  }
  mWakeUp.notify_all();
}

bool RepeatsWorker::TakeResults(bool displayHasData, std::vector<RepeatInfo>& out) {
  std::lock_guard lock(mMutex);
  if (displayHasData ? !mFresh : !mAvailable) return false;
  out = mResults;
  mFresh = false;
  return true;
}

void RepeatsWorker::StartThreadLocked() {
  // A thread that ended after a failure has left the lock for good; joining it is quick.
  if (mThread.joinable()) mThread.join();
  try {
    mThread = std::thread(&RepeatsWorker::Run, this);
    mThreadRunning = true;
  } catch (const std::system_error&) {
    // The system refused a thread: stay idle, the next request tries again.
  }
}

bool RepeatsWorker::IsStale(uint64_t generation) {
  std::lock_guard lock(mMutex);
  return mStopRequested || mGeneration != generation;
}

void RepeatsWorker::Run() {
  RepeatsSimulator simulator; // unprepared: it allocates its lines on the first simulation
  std::vector<RepeatInfo> predicted;
  uint64_t lastGeneration = 0;
  std::unique_lock lock(mMutex);
  try {
    while (!mStopRequested) {
      if (mGeneration == lastGeneration) {
        mWakeUp.wait(lock);
        continue;
      }
      if (Clock::now() - mRequestTime < kDebounce) {
        const Clock::time_point deadline = mRequestTime + kDebounce;
        mWakeUp.wait_until(lock, deadline, [this] { return mStopRequested; });
        // A newer request moved mRequestTime: debounce again from it.
        if (mStopRequested || Clock::now() - mRequestTime < kDebounce) continue;
      }

      const uint64_t generation = mGeneration;
      const RepeatsRequest request = mRequest;
      lock.unlock();
      const auto isStale = [this, generation] { return IsStale(generation); };
      bool finished = false;
      bool failed = false;
      try {
        finished =
            mSimulation ? mSimulation(request, predicted, isStale) : simulator.Simulate(request, predicted, isStale);
      } catch (...) {
        failed = true; // e.g. out of memory: keep the last good prediction
      }
      lock.lock();

      if (finished && mGeneration == generation) {
        mResults = predicted;
        mFresh = mAvailable = true;
        lastGeneration = generation;
      } else if (failed) {
        lastGeneration = generation; // retried when the settings change again
      }
    }
  } catch (...) {
    // The lock or a wait failed: end quietly, a later request starts a new thread.
    if (!lock.owns_lock()) lock.lock();
  }
  mThreadRunning = false;
}
