// The audio thread's block processing: tap tempo, bypass crossfade, the echo chain, mix, output
// gain, meters and the output guard, behind the plug-in's ProcessBlock and OnReset.
#pragma once

#include "AudioThreadShared.h"
#include "DelayEngine.h"
#include "Ducker.h"
#include "EngineSettings.h"
#include "OutputGuard.h"
#include "PageRings.h"
#include "Saturator.h"
#include "WidthProcessor.h"

#include <array>
#include <cstdint>

// The parameter values one block reads, in their plain units.
struct BlockParameters {
  double bypass = 0.0; // switches count as on at 0.5 and above
  double sync = 1.0;
  double driveDb = 0.0;
  double widthPercent = 0.0;
  double duckDb = 0.0;
  double duckReleaseMs = 400.0;
  double mixPercent = 100.0;
  double outputDb = 0.0;
  double hostTempo = 0.0; // beats per minute, 0 when the host gave none
  bool renderingOffline = false;
  EngineSettings settings; // built from the parameters at hostTempo
};

// Owns the signal-processing objects of the audio path and the state kept between blocks.
// Prepare-time work (allocation) happens in the constructor and Reset; Process allocates nothing,
// takes no lock and makes no system call beyond two readings of the injected clock. Process and
// Reset are never called at the same time (the host's processing set-up and audio threads).
class BlockProcessor {
public:
  using Clock = int64_t (*)(); // monotonic nanoseconds
  static int64_t SteadyNowNs();

  // `shared` outlives the processor.
  BlockProcessor(AudioThreadShared& shared, bool outputGuardEnabled, Clock clock = &SteadyNowNs);

  // The host sets up or stops processing. sampleRate is the host's, unsanitised.
  void Reset(double sampleRate, int32_t declaredInputChannels, int32_t maxBlockFrames,
             const BlockParameters& parameters);

  // One host block; inputs and outputs may be the same memory. Channels beyond the connected
  // counts are neither read nor written. Silent input after the echoes have died away costs next to
  // nothing. Blocks longer than OutputGuard::kMaxFrames get no dry copy (a fault gives silence):
  // the wrapper passes longer host blocks in pieces.
  void Process(const double* const* inputs, int32_t inputChannels, double* const* outputs, int32_t outputChannels,
               int32_t frames, const BlockParameters& parameters);

  // Input channels copied to the outputs; extra outputs repeat output 0, or silence without input.
  static void CopyInputsToOutputs(const double* const* inputs, int32_t inputChannels, double* const* outputs,
                                  int32_t outputChannels, int32_t frames);

private:
  static constexpr int kTapRing = 5;

  void SetRateConstants(double sampleRate);
  void MeasureTap(int32_t frames, const BlockParameters& parameters);
  void ClearProcessingState();
  void ProcessFrames(const double* const* inputs, int32_t inputChannels, double* const* outputs, int32_t outputChannels,
                     int32_t frames, const BlockParameters& parameters);
  void ProcessSilence(double* const* outputs, int32_t outputChannels, int32_t frames,
                      const BlockParameters& parameters);
  void GuardOutput(double* const* outputs, int32_t outputChannels, int32_t frames);

  AudioThreadShared& mShared;
  const Clock mClock;

  DelayEngine mDelayEngine{PageRings()};
  Saturator mSaturatorLeft;
  Saturator mSaturatorRight;
  WidthProcessor mWetWidth;
  WidthProcessor mInputAnalyser; // only its mono detector is used
  Ducker mDucker;
  OutputGuard mOutputGuard;

  double mSampleRate; // sanitised: 48000 when the host gave none
  double mMixSmoothCoef;
  double mMixCurrent = 1.0;
  double mMixTarget = 1.0;
  bool mMixSnap = true;
  double mOutputGainCurrentDb = 0.0;
  double mOutputGainTargetDb = 0.0;
  double mOutputGainCoef;
  std::array<double, kTapRing> mTapTimes{}; // seconds on the sample timeline
  uint64_t mTapCount = 0;
  int64_t mSampleCounter = 0; // frames since the last Reset
  bool mLeftOnlyActive = false;
  double mBypassFadeStep;
  double mBypassFade = 1.0; // 0 = dry input only, 1 = processed output only
  bool mProcessingActive = true;
  bool mWasProcessing = true;
  int64_t mLastBlockTimeNs = 0; // end of the previous block, 0 = none
  int32_t mLastBlockFrames = 0;
  double mLastSampleRate = 0.0; // rate of the last DelayEngine::Prepare made by Reset
};
