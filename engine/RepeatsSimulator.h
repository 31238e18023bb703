// Predicts the echo train of a set of engine settings by running a test burst through a private
// copy of the echo chain.
#pragma once

#include "DelayEngine.h"
#include "PageRings.h"
#include "RepeatInfo.h"
#include "Saturator.h"

#include <functional>
#include <vector>

// Runs a short burst of band-limited noise (-18 dBFS RMS) through one drive stage and one delay
// engine at a fixed 48000 Hz, with wobble off, and measures the energy that arrives in a window
// around every expected echo time (24 echoes in ping-pong, 24 per side otherwise). The run stops
// when every expected echo was measured, when the echoes fell below -48 dB, or after 60 s of audio.
// Each simulation starts from a cleared chain. Not thread-safe: one owner thread, never the audio
// thread (Prepare allocates the delay lines).
class RepeatsSimulator {
public:
  static constexpr double kSampleRate = 48000.0;

  void Prepare();

  // Fills results in arrival order. Returns false, leaving results incomplete, when cancel (checked
  // every 4096 samples, from the first one) answered true; cancel may be empty.
  bool Simulate(const RepeatsRequest& request, std::vector<RepeatInfo>& results, const std::function<bool()>& cancel);

private:
  DelayEngine mEngine{PageRings()};
  Saturator mSaturator;
  bool mPrepared = false;
};
