// The echo generator: two delay lines with tone filters, wow and flutter, a companded feedback path and
// ping-pong routing, fed by the drive stage's output.
#pragma once

#include "DelayLine.h"
#include "EngineSettings.h"

#include <cstdint>

struct StereoSample {
  double left = 0.0;
  double right = 0.0;
};

// The feedback gain follows a compander of the input and echo envelopes: while echoes are louder than the
// input they are held under it, while the input is louder they are pressed down by (echo/input)^k. The input
// is added latency + 1 slots behind the write position, so that a dry sample's first echo arrives exactly
// one delay time after it although the drive stage delays the engine input by `latency` samples. Once the
// input envelope has died away the compander lets go; the loop gain is then kept at or under the inverse
// of the flutter peak, so that echoes never grow out of silence.
//
// Prepare is the only operation that allocates. Reset clears the signal state; the first SetParams after
// either snaps delays, feedback and wobble to their targets, later ones glide. Per block the owner calls
// SetLatency, SetParams, then ProcessFrame once per frame (or ProcessBlock), all on the one thread that owns the
// instance.
class DelayEngine {
public:
  // Both rings come from the allocator.
  explicit DelayEngine(const RingAllocator& allocator = CallocRings()) noexcept : mLeft(allocator), mRight(allocator) {}

  void Prepare(double sampleRate);
  void Reset() noexcept;
  void SetLatency(std::uint64_t samples) noexcept { mLatency = samples; }
  void SetParams(const EngineSettings& settings) noexcept;
  StereoSample ProcessFrame(double inL, double inR) noexcept;
  // ProcessFrame for each of `frames` frames; stretches that provably give silence are passed over in one step,
  // with the same result up to the sign of zeros.
  void ProcessBlock(const double* inL, const double* inR, double* outL, double* outR, std::int32_t frames) noexcept;

  // Current read delay of one line in seconds.
  double GetDelaySeconds(bool right) const noexcept;

  std::uint64_t LineLength() const noexcept { return mLineLength; }

  // True once input and echoes have stayed below kQuietLevel for longer than any read can reach back:
  // the rings then hold nothing audible, and silent input would only give silence. Reset makes it true.
  bool TailDiedAway() const noexcept { return mQuietFrames >= mQuietFramesNeeded; }
  // Far below anything audible, and below the smallest normal float even after +24 dB.
  static constexpr double kQuietLevel = 1e-40;
  double SampleRate() const noexcept { return mSampleRate; }

private:
  using BlockFunction = void (DelayEngine::*)(const double*, const double*, double*, double*, std::int32_t) noexcept;
  static const BlockFunction kProcessBlock;

  void ProcessBlockBody(const double* inL, const double* inR, double* outL, double* outR, std::int32_t frames) noexcept;
  void ProcessBlockGeneric(const double* inL, const double* inR, double* outL, double* outR,
                           std::int32_t frames) noexcept;
  void ProcessBlockAvx2(const double* inL, const double* inR, double* outL, double* outR, std::int32_t frames) noexcept;
  StereoSample Step(double inL, double inR) noexcept;
  void AdvancePhaseAccumulators() noexcept;
  void AdvancePhases() noexcept;
  // How many of the next frames give exactly silence: silent input, echo filters at rest and nothing but zeros
  // where the lines read. SkipSilentFrames then moves the state on as ProcessFrame would.
  std::int32_t SilentFrames(const double* inL, const double* inR, std::int32_t frames) const noexcept;
  void SkipSilentFrames(std::int32_t frames) noexcept;
  double LoopGain() noexcept;
  double SilentLoopLimit() noexcept;
  void SyncPhasors() noexcept;

  DelayLine mLeft;
  DelayLine mRight;
  std::uint64_t mLineLength = 0; // largest ring length allocated so far; rings never shrink
  double mSampleRate = 48000.0;
  double mFeedbackGain = 0.0;
  double mFeedbackTarget = 0.0;
  double mSmoothCoef = 1.0; // 20 ms, for feedback and wobble
  double mFeedbackExponent = 1.0;
  double mFeedbackCompress = 0.0;
  double mCompressPower = 0.0;
  double mCompressFeedback = 0.0; // the feedback target and compression mCompressPower was computed for
  double mCompressAmount = 0.0;
  double mInputEnv = 0.0;
  double mEchoEnv = 0.0;
  double mEnvRise = 1.0;   // 2 ms, both envelopes
  double mEchoFall = 0.0;  // 150 ms
  double mInputFall = 0.0; // 3 s
  EchoRouting mPingPong = EchoRouting::kSeparateLines;
  std::uint64_t mLatency = 0;
  double mWobble = 0.0;
  double mWobbleTarget = 0.0;
  double mWowDepth = 0.0; // peak delay swing in samples per unit of wobble
  double mWowPhase = 0.0;
  double mFlutterPhase = 0.0;
  double mWowStep = 0.0;
  double mFlutterStep = 0.0;
  // sin and cos of the two phases, turned by the step's rotation every frame and taken afresh from the
  // phases every kPhasorSyncFrames frames, before rounding could build up.
  double mWowSin = 0.0;
  double mWowCos = 1.0;
  double mFlutterSin = 0.0;
  double mFlutterCos = 1.0;
  double mWowStepSin = 0.0;
  double mWowStepCos = 1.0;
  double mFlutterStepSin = 0.0;
  double mFlutterStepCos = 1.0;
  std::uint32_t mFramesToSync = 0;
  double mLastLowCutHz = -1.0;
  double mLastHighCutHz = -1.0;
  double mLastToneHz = -1.0;
  bool mSnapNext = true;
  // feedbackGain^feedbackExponent for the last gain seen: the power is redone only while the gain moves.
  double mPoweredGainInput = -1.0;
  double mPoweredGain = 0.0;
  // Largest loop gain while the compander has let go, for the wobble and routing it was computed for.
  double mLimitWobble = -1.0;
  EchoRouting mLimitPingPong = EchoRouting::kSeparateLines; // mLimitWobble's -1 forces the first computation
  double mSilentLimit = 1.0;
  std::uint64_t mQuietFrames = 0;
  std::uint64_t mQuietFramesNeeded = 1;
};
