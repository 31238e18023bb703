// Value types of the repeats model: what it is asked to predict and the echoes it predicts.
#pragma once

#include "EngineSettings.h"

#include <cstdint>

// The settings a prediction is made for; built by the idle handler from the parameters.
struct RepeatsRequest {
  EngineSettings settings;
  double driveDb = 0.0;

  // The prediction ignores wow and flutter, so requests that differ only in wobble predict the
  // same echoes. Plain == on purpose: a NaN field never matches, so it is always simulated anew.
  bool PredictsSameAs(const RepeatsRequest& other) const {
    const EngineSettings& a = settings;
    const EngineSettings& b = other.settings;
    return driveDb == other.driveDb && a.timeLeftSec == b.timeLeftSec && a.timeRightSec == b.timeRightSec &&
           a.feedback == b.feedback && a.pingPong == b.pingPong && a.feedbackExponent == b.feedbackExponent &&
           a.feedbackCompress == b.feedbackCompress && a.lowCutHz == b.lowCutHz && a.highCutHz == b.highCutHz &&
           a.toneHz == b.toneHz;
  }
};

// One predicted echo.
struct RepeatInfo {
  double timeSec = 0.0;   // arrival after the dry signal
  bool right = false;     // false: left channel
  int32_t index = 0;      // passes through the echo filter, 1 for the first echo
  double levelDb = 0.0;   // echo energy relative to the test burst's energy
  double highCutHz = 0.0; // -3 dB point of the accumulated low-pass filtering; +infinity when none acts
  double lowCutHz = 0.0;  // -3 dB point of the accumulated high-pass filtering; 0 when none acts

  bool operator==(const RepeatInfo&) const = default;
};
