// The block processing of the audio thread, step by step in the order the plug-in relies on.
#include "BlockProcessor.h"

#include "DspCommon.h"
#include "FlushToZero.h"
#include "OutputGain.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using dsp::kFallbackSampleRate;
constexpr double kSmoothingSec = 0.02;
constexpr int64_t kGapNs = 200'000'000; // a longer pause clears the echoes and ends a tap sequence
constexpr double kTapIgnoreSec = 0.06;  // presses closer than this are contact bounce
constexpr double kTapSequenceEndSec = 2.0;

bool IsOn(double switchValue) { return switchValue >= 0.5; }

// Takes a request flag; the locked exchange only when it is raised, which few blocks see.
bool TakeRequest(std::atomic<bool>& request) {
  return request.load(std::memory_order_relaxed) && request.exchange(false);
}

// The channels the block processing reads, all exactly zero.
bool InputsSilent(const double* const* inputs, int32_t inputChannels, int32_t frames) {
  for (int32_t c = 0; c < std::min(inputChannels, 2); ++c)
    if (!std::all_of(inputs[c], inputs[c] + frames, [](double x) { return x == 0.0; })) return false;
  return true;
}

double Crossfade(double dry, double processed, double fade) {
  if (fade >= 1.0) return processed;
  if (fade <= 0.0) return dry;
  return dry + (processed - dry) * fade;
}

} // namespace

int64_t BlockProcessor::SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

BlockProcessor::BlockProcessor(AudioThreadShared& shared, bool outputGuardEnabled, Clock clock)
    : mShared(shared), mClock(clock) {
  // Valid 48 kHz constants for a block that arrives before the host's processing set-up.
  mDelayEngine.Prepare(kFallbackSampleRate);
  mSaturatorLeft.Prepare(kFallbackSampleRate);
  mSaturatorRight.Prepare(kFallbackSampleRate);
  mWetWidth.Prepare(kFallbackSampleRate);
  mInputAnalyser.Prepare(kFallbackSampleRate);
  mDucker.Prepare(kFallbackSampleRate);
  mOutputGuard.SetEnabled(outputGuardEnabled);
  SetRateConstants(kFallbackSampleRate);
}

void BlockProcessor::SetRateConstants(double sampleRate) {
  mSampleRate = sampleRate;
  mMixSmoothCoef = dsp::OnePoleCoef(kSmoothingSec, sampleRate);
  mOutputGainCoef = dsp::OnePoleCoef(kSmoothingSec / 3.0, sampleRate); // a third of the mix's time
  mBypassFadeStep = 1.0 / (kSmoothingSec * sampleRate);                // a full crossfade takes 20 ms
}

void BlockProcessor::Reset(double sampleRate, int32_t declaredInputChannels, int32_t maxBlockFrames,
                           const BlockParameters& parameters) {
  // Same rate: keep the lines (no allocation when the host only stops processing).
  if (!(sampleRate == mLastSampleRate)) {
    mLastSampleRate = sampleRate;
    mDelayEngine.Prepare(sampleRate);
  } else {
    mDelayEngine.Reset();
  }
  mSaturatorLeft.Prepare(sampleRate);
  mSaturatorRight.Prepare(sampleRate);
  mWetWidth.Prepare(sampleRate);
  mInputAnalyser.Prepare(sampleRate);
  mDucker.Prepare(sampleRate);

  SetRateConstants(dsp::EffectiveSampleRate(sampleRate));
  mMixSnap = true;
  mOutputGainTargetDb = ClampOutputGainDb(parameters.outputDb);
  mOutputGainCurrentDb = mOutputGainTargetDb; // no glide after a reset
  const bool active = !IsOn(parameters.bypass);
  mProcessingActive = mWasProcessing = active;
  mBypassFade = active ? 1.0 : 0.0;

  mTapCount = 0;
  mSampleCounter = 0;
  mOutputGuard.Prepare(declaredInputChannels, std::max(1, maxBlockFrames));
}

void BlockProcessor::Process(const double* const* inputs, int32_t inputChannels, double* const* outputs,
                             int32_t outputChannels, int32_t frames, const BlockParameters& parameters) {
  const iplug::ScopedFlushToZero flushToZero;
  frames = std::max(frames, 0);
  mOutputGuard.Capture(inputs, inputChannels, frames);

  bool gap = false;
  if (mLastBlockTimeNs != 0 && !parameters.renderingOffline) {
    // The previous block's own length is playback, not a pause: hosts with large blocks call
    // about once per block length.
    const double previousBlockNs = mLastBlockFrames / mSampleRate * 1e9;
    gap = static_cast<double>(mClock() - mLastBlockTimeNs) - previousBlockNs > static_cast<double>(kGapNs);
  }
  if (gap) mTapCount = 0;

  MeasureTap(frames, parameters);
  mSampleCounter += frames;

  mProcessingActive = !IsOn(parameters.bypass);
  const bool processing = mProcessingActive || mBypassFade > 0.0;
  const bool justStarted = processing && !mWasProcessing;
  mWasProcessing = processing;
  if (processing) {
    // A reset request pending while the block has just started stays pending for the next one.
    if (justStarted || TakeRequest(mShared.resetRequest) || gap) ClearProcessingState();
    if (mDelayEngine.TailDiedAway() && InputsSilent(inputs, inputChannels, frames))
      ProcessSilence(outputs, outputChannels, frames, parameters);
    else
      ProcessFrames(inputs, inputChannels, outputs, outputChannels, frames, parameters);
  } else {
    CopyInputsToOutputs(inputs, inputChannels, outputs, outputChannels, frames);
  }

  mLastBlockTimeNs = mClock();
  mLastBlockFrames = frames;
  const bool ducking = processing && !IsOn(parameters.bypass);
  // Results are published with plain (release) stores: a sequentially consistent store is a locked
  // instruction, and the counter has this thread as its only writer.
  mShared.duckReductionDb.store(ducking ? static_cast<float>(-mDucker.GetGainDb()) : 0.0f, std::memory_order_release);
  mShared.audioBlockCounter.store(mShared.audioBlockCounter.load(std::memory_order_relaxed) + 1,
                                  std::memory_order_release);
  GuardOutput(outputs, outputChannels, frames);
}

void BlockProcessor::MeasureTap(int32_t frames, const BlockParameters& parameters) {
  if (!TakeRequest(mShared.tapPending)) return;
  if (IsOn(parameters.sync)) return; // tap tempo does not change note values

  // An editor press (-1) counts as the block's first frame, a host press beyond it as its last.
  const int32_t offset = std::clamp(mShared.tapOffset.load(), 0, std::max(frames - 1, 0));
  const double timeSec = static_cast<double>(mSampleCounter + offset) / mSampleRate;
  if (mTapCount > 0) {
    const double sincePrevious = timeSec - mTapTimes[(mTapCount - 1) % kTapRing];
    if (sincePrevious >= 0.0 && sincePrevious < kTapIgnoreSec) return;
    if (sincePrevious < 0.0 || sincePrevious > kTapSequenceEndSec) mTapCount = 0;
  }
  mTapTimes[mTapCount % kTapRing] = timeSec;
  ++mTapCount;
  if (mTapCount >= 2) {
    // The mean of the last intervals, at most four over the last five presses.
    const uint64_t intervals = std::min<uint64_t>(mTapCount - 1, kTapRing - 1);
    const double interval = (timeSec - mTapTimes[(mTapCount - 1 - intervals) % kTapRing]) / intervals;
    if (interval > 0.0) mShared.tappedInterval.store(interval);
  }
}

void BlockProcessor::ClearProcessingState() {
  mDelayEngine.Reset();
  mSaturatorLeft.Reset();
  mSaturatorRight.Reset();
  mWetWidth.ClearBuffers();
  mDucker.Clear();
}

void BlockProcessor::ProcessFrames(const double* const* inputs, int32_t inputChannels, double* const* outputs,
                                   int32_t outputChannels, int32_t frames, const BlockParameters& parameters) {
  mShared.publishedTempo.store(parameters.hostTempo > 1.0 ? parameters.hostTempo : 120.0, std::memory_order_release);
  const EngineSettings& settings = parameters.settings;
  mSaturatorLeft.SetDriveDb(parameters.driveDb);
  mSaturatorRight.SetDriveDb(parameters.driveDb);
  // The lines take their input Saturator::kLatency slots in the past, so echoes stay on time.
  mDelayEngine.SetLatency(Saturator::kLatency);
  mDelayEngine.SetParams(settings);
  mDucker.SetParams(parameters.duckDb, parameters.duckReleaseMs);
  mMixTarget = std::clamp(parameters.mixPercent / 100.0, 0.0, 1.0);
  if (mMixSnap) mMixCurrent = mMixTarget;
  mMixSnap = false;
  mOutputGainTargetDb = ClampOutputGainDb(parameters.outputDb);

  const bool monoSum = settings.pingPong == EchoRouting::kPingPong;
  const bool meters = mShared.editorOpen.load();
  const InputMode mode = mShared.inputMode.load();
  const bool leftOnly = mode == InputMode::kLeftOnly;
  if (mLeftOnlyActive && !leftOnly) mSaturatorRight.Reset(); // resumes from silence
  mLeftOnlyActive = leftOnly;

  const bool stereoIn = inputChannels > 1;
  mInputAnalyser.SetMonoInput(!stereoIn);
  if (TakeRequest(mShared.redetectRequest)) mInputAnalyser.Reset();
  mInputAnalyser.Configure({0.0f, WidthMode::kAuto});
  const bool analyse = mode == InputMode::kAuto && stereoIn;
  const bool rightDriven = stereoIn && !leftOnly;
  const auto widthAmount = static_cast<float>(parameters.widthPercent / 100.0);

  double peak = 0.0;
  double sumSquares = 0.0;
  int32_t configuredMono = -1; // the width stage is configured again only when the verdict changes
  double outputGainDb = 0.0;   // the output gain is computed again only when its level moves
  double outputGain = 1.0;
  // Chunks of frames: the drive stages run stage by stage over a whole chunk and the width stage over runs of
  // frames with one verdict; the rest goes frame by frame.
  constexpr int32_t kChunkFrames = 64;
  std::array<double, kChunkFrames> dryL, dryR, drivenL, drivenR, meterL, meterR, wetL, wetR, duck;
  std::array<bool, kChunkFrames> treatAsMono;
  for (int32_t start = 0; start < frames; start += kChunkFrames) {
    const int32_t count = std::min(kChunkFrames, frames - start);
    for (int32_t n = 0; n < count; ++n) {
      dryL[n] = drivenL[n] = inputChannels > 0 ? inputs[0][start + n] : 0.0;
      dryR[n] = drivenR[n] = stereoIn ? inputs[1][start + n] : dryL[n];
    }
    if (rightDriven) {
      Saturator::ProcessPairBlock(mSaturatorLeft, mSaturatorRight, drivenL.data(), drivenR.data(),
                                  meters ? meterL.data() : nullptr, meters ? meterR.data() : nullptr, count);
    } else {
      mSaturatorLeft.ProcessBlock(drivenL.data(), meters ? meterL.data() : nullptr, count);
      std::copy_n(drivenL.begin(), count, drivenR.begin());
    }
    if (meters) {
      for (int32_t n = 0; n < count; ++n) {
        const double level = std::max(std::abs(meterL[n]), rightDriven ? std::abs(meterR[n]) : 0.0);
        peak = std::max(peak, level);
        sumSquares += level * level;
      }
    }

    mDelayEngine.ProcessBlock(drivenL.data(), drivenR.data(), wetL.data(), wetR.data(), count);
    if (analyse) mInputAnalyser.Analyse(dryL.data(), dryR.data(), treatAsMono.data(), count);
    // Without analysis only the input mode and the connection decide (analyse covers auto mode on stereo).
    if (!analyse) std::fill_n(treatAsMono.begin(), count, leftOnly || !stereoIn);
    if (start == 0) mShared.monoDetected.store(treatAsMono[0], std::memory_order_release);
    // The width stage over runs of frames with the same verdict.
    for (int32_t runStart = 0, runEnd = 0; runStart < count && outputChannels > 1; runStart = runEnd) {
      runEnd = runStart + 1;
      while (runEnd < count && treatAsMono[runEnd] == treatAsMono[runStart]) ++runEnd;
      if (configuredMono != static_cast<int32_t>(treatAsMono[runStart])) {
        configuredMono = treatAsMono[runStart];
        mWetWidth.Configure({widthAmount, treatAsMono[runStart] ? WidthMode::kMono : WidthMode::kStereo});
      }
      mWetWidth.Process(&wetL[runStart], &wetR[runStart], &wetL[runStart], &wetR[runStart], runEnd - runStart);
    }

    for (int32_t n = 0; n < count; ++n)
      duck[n] = (leftOnly || !stereoIn) ? std::abs(dryL[n]) : std::max(std::abs(dryL[n]), std::abs(dryR[n]));
    mDucker.ProcessBlock(duck.data(), duck.data(), count);

    // Mix, bypass fade and output gain all settled: each frame's steps below reduce to this.
    const bool settled = mMixCurrent == mMixTarget && mBypassFade == 1.0 && mProcessingActive &&
                         mOutputGainCurrentDb == mOutputGainTargetDb && outputChannels == 2;
    if (settled) {
      const double mix = std::clamp(mMixCurrent, 0.0, 1.0);
      const double dryGain = mix <= 0.5 ? 1.0 : 2.0 * (1.0 - mix);
      const double wetShare = mix < 0.5 ? 2.0 * mix : 1.0;
      if (mOutputGainCurrentDb != 0.0 && mOutputGainCurrentDb != outputGainDb) {
        outputGainDb = mOutputGainCurrentDb;
        outputGain = OutputGainLinear(outputGainDb);
      }
      const double gain = mOutputGainCurrentDb != 0.0 ? outputGain : 1.0;
      for (int32_t n = 0; n < count; ++n) {
        const double wetGain = duck[n] * wetShare;
        double outL = dryGain * dryL[n] + wetGain * wetL[n];
        double outR = dryGain * dryR[n] + wetGain * wetR[n];
        if (gain != 1.0) {
          outL *= gain;
          outR *= gain;
        }
        outputs[0][start + n] = outL;
        outputs[1][start + n] = outR;
      }
      continue;
    }

    for (int32_t n = 0; n < count; ++n) {
      const int32_t i = start + n;
      const double inL = dryL[n];
      const double inR = dryR[n];

      mMixCurrent += (mMixTarget - mMixCurrent) * mMixSmoothCoef;
      if (std::abs(mMixTarget - mMixCurrent) < 1e-9) mMixCurrent = mMixTarget;
      // Equal-level law: both at full level at 0.5, only dry at 0, only wet at 1.
      const double mix = std::clamp(mMixCurrent, 0.0, 1.0);
      const double dryGain = mix <= 0.5 ? 1.0 : 2.0 * (1.0 - mix);
      const double wetGain = duck[n] * (mix < 0.5 ? 2.0 * mix : 1.0);

      mBypassFade = mProcessingActive ? std::min(mBypassFade + mBypassFadeStep, 1.0)
                                      : std::max(mBypassFade - mBypassFadeStep, 0.0);

      // The dry part is the untouched input in every input mode.
      double outL = dryGain * inL + wetGain * wetL[n];
      double outR = dryGain * inR + wetGain * wetR[n];
      if (outputChannels < 2 && monoSum) outL += wetGain * wetR[n]; // keep ping-pong's right echoes

      if (mOutputGainCurrentDb != mOutputGainTargetDb) {
        mOutputGainCurrentDb += (mOutputGainTargetDb - mOutputGainCurrentDb) * mOutputGainCoef;
        if (std::abs(mOutputGainTargetDb - mOutputGainCurrentDb) < 0.001) mOutputGainCurrentDb = mOutputGainTargetDb;
      }
      if (mOutputGainCurrentDb != 0.0) { // exactly 0 dB passes bit-exact
        if (mOutputGainCurrentDb != outputGainDb) {
          outputGainDb = mOutputGainCurrentDb;
          outputGain = OutputGainLinear(outputGainDb);
        }
        outL *= outputGain;
        outR *= outputGain;
      }

      if (outputChannels > 0) outputs[0][i] = Crossfade(inL, outL, mBypassFade);
      if (outputChannels > 1) outputs[1][i] = Crossfade(inR, outR, mBypassFade);
    }
  }

  if (meters && frames > 0) {
    const auto blockPeak = static_cast<float>(peak);
    float held = mShared.meterPeak.load();
    while (blockPeak > held && !mShared.meterPeak.compare_exchange_weak(held, blockPeak)) {
    }
    double sum = mShared.meterSumSquares.load();
    while (!mShared.meterSumSquares.compare_exchange_weak(sum, sum + sumSquares)) {
    }
    mShared.meterFrames.fetch_add(frames);
  }
}

// What ProcessFrames would give, to well below the smallest normal float, once nothing is left to echo:
// silence, with the glides and the bypass fade moved on by the block's length.
void BlockProcessor::ProcessSilence(double* const* outputs, int32_t outputChannels, int32_t frames,
                                    const BlockParameters& parameters) {
  mShared.publishedTempo.store(parameters.hostTempo > 1.0 ? parameters.hostTempo : 120.0, std::memory_order_release);
  for (int32_t c = 0; c < std::min(outputChannels, 2); ++c) std::fill_n(outputs[c], frames, 0.0);

  mMixTarget = std::clamp(parameters.mixPercent / 100.0, 0.0, 1.0);
  if (mMixSnap) mMixCurrent = mMixTarget;
  mMixSnap = false;
  mMixCurrent = mMixTarget + (mMixCurrent - mMixTarget) * std::pow(1.0 - mMixSmoothCoef, frames);
  mOutputGainTargetDb = ClampOutputGainDb(parameters.outputDb);
  mOutputGainCurrentDb =
      mOutputGainTargetDb + (mOutputGainCurrentDb - mOutputGainTargetDb) * std::pow(1.0 - mOutputGainCoef, frames);
  if (std::abs(mOutputGainTargetDb - mOutputGainCurrentDb) < 0.001) mOutputGainCurrentDb = mOutputGainTargetDb;
  const double fadeStep = mBypassFadeStep * frames;
  mBypassFade = mProcessingActive ? std::min(mBypassFade + fadeStep, 1.0) : std::max(mBypassFade - fadeStep, 0.0);

  if (mShared.editorOpen.load() && frames > 0) mShared.meterFrames.fetch_add(frames);
}

void BlockProcessor::GuardOutput(double* const* outputs, int32_t outputChannels, int32_t frames) {
  if (!mOutputGuard.CheckAndReplace(outputs, outputChannels, frames)) return;
  // The block became its dry input; clear everything so that the fault does not echo on.
  ClearProcessingState();
  mInputAnalyser.Reset();
}

void BlockProcessor::CopyInputsToOutputs(const double* const* inputs, int32_t inputChannels, double* const* outputs,
                                         int32_t outputChannels, int32_t frames) {
  if (frames <= 0 || outputChannels <= 0 || outputs == nullptr) return;
  const int32_t copied = inputs == nullptr ? 0 : std::min(inputChannels, outputChannels);
  for (int32_t c = 0; c < copied; ++c) {
    if (outputs[c] != inputs[c]) std::copy(inputs[c], inputs[c] + frames, outputs[c]);
  }
  for (int32_t c = std::max(copied, 0); c < outputChannels; ++c) {
    if (copied > 0)
      std::copy(outputs[0], outputs[0] + frames, outputs[c]);
    else
      std::fill(outputs[c], outputs[c] + frames, 0.0);
  }
}
