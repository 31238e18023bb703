// Background thread that predicts the echo train for the editor's repeats display.
#pragma once

#include "RepeatInfo.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The UI thread hands it the current settings (Request, 50 times a second) and collects finished
// predictions (TakeResults). The worker ignores requests that predict the same echoes, waits until
// the settings have been still for 40 ms, simulates outside the lock, abandons a simulation when
// newer settings arrive, and publishes under its mutex. The thread starts with the first request
// and is joined by the destructor. Never touched by the audio thread.
class RepeatsWorker {
public:
  // Runs one prediction on the worker thread; answers false when isStale said so.
  using Simulation = std::function<bool(const RepeatsRequest& request, std::vector<RepeatInfo>& results,
                                        const std::function<bool()>& isStale)>;

  static constexpr std::chrono::milliseconds kDebounce{40};

  RepeatsWorker(); // predicts with a RepeatsSimulator of its own
  explicit RepeatsWorker(Simulation simulation);
  ~RepeatsWorker();

  RepeatsWorker(const RepeatsWorker&) = delete;
  RepeatsWorker& operator=(const RepeatsWorker&) = delete;

  // UI thread. Cheap when nothing changed; never waits for a running simulation.
  void Request(const RepeatsRequest& request);

  // UI thread. With displayHasData only a prediction not taken before is copied into out;
  // without it (a display that shows nothing yet) the last published one. True when copied.
  bool TakeResults(bool displayHasData, std::vector<RepeatInfo>& out);

private:
  using Clock = std::chrono::steady_clock;

  void StartThreadLocked();
  void Run();
  bool IsStale(uint64_t generation);

  const Simulation mSimulation; // empty: the worker's own RepeatsSimulator

  std::mutex mMutex;
  std::condition_variable mWakeUp;
  std::thread mThread;
  // Guarded by mMutex:
  bool mThreadRunning = false;
  bool mStopRequested = false;
  bool mHasRequest = false;
  RepeatsRequest mRequest;
  uint64_t mGeneration = 0; // requests that changed something
  Clock::time_point mRequestTime;
  std::vector<RepeatInfo> mResults;
  bool mFresh = false;     // published and not yet taken
  bool mAvailable = false; // a prediction has been published
};
