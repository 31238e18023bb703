// The tape drive of one channel: record equalisation, smoothed drive gain, a soft clip at twice the sample
// rate between half-band filters, playback equalisation, and a division by the drive gain.
#pragma once

#include "BiquadSection.h"

#include <array>
#include <cstdint>

// One row of a constant equaliser table.
struct BiquadSpec {
  std::int32_t type; // 0 high-pass, 1 peaking, 2 high shelf
  double freqHz;
  double q;
  double gainDb;
};

inline constexpr std::array<BiquadSpec, 2> PreEmphasisSpecs{{
    {1, 2160.1962, 0.553154, -4.163867},
    {2, 8017.1193, 0.397066, 8.282617},
}};

inline constexpr std::array<BiquadSpec, 5> DeEmphasisSpecs{{
    {0, 24.6164, 0.906503, 0.0},
    {1, 36.1782, 3.0, 0.874088},
    {1, 68.735, 3.0, -2.345599},
    {1, 2148.3941, 0.576209, 5.85763},
    {2, 4085.476, 0.402043, -5.949434},
}};

using HalfbandTapArray = std::array<double, 63>;

// Kaiser-windowed (beta 8) ideal half-band low-pass, symmetric about the centre tap 0.5.
HalfbandTapArray MakeHalfbandTaps() noexcept;
// Built on the first call (thread-safe), read-only afterwards and shared by every saturator.
const HalfbandTapArray& HalfbandTaps() noexcept;

// Because the clip always runs oversampled, the stage delays the signal by kLatency samples, which the delay
// engine compensates. Prepare designs the equalisers (it allocates nothing); Reset clears the filter states
// and histories, and the first SetDriveDb after either jumps the gain, later ones glide over 20 ms. All calls
// come from the one thread that owns the instance.
//
// Blocks run stage by stage over chunks of frames: the equalisers frame by frame, the half-band filters
// four frames per vector and the clip four values per vector, on AVX where the processor has it. Every
// value gets the same operations in the same order as frame-by-frame processing would give it, so the
// result does not depend on the block split, the chunking or the instruction set.
class Saturator {
public:
  static constexpr std::uint64_t kLatency = 31;

  void Prepare(double sampleRate) noexcept;
  void Reset() noexcept;
  // Clamps to -18..+18 dB and returns the linear gain target.
  double SetDriveDb(double driveDb) noexcept;
  // One channel, in place. driven (may be null) receives each frame's pre-emphasised sample times the drive
  // gain, before the clip: what the drive meter shows.
  void ProcessBlock(double* x, double* driven, std::int32_t frames) noexcept;
  // The saturators of a stereo pair, each exactly as its own ProcessBlock would run it.
  static void ProcessPairBlock(Saturator& left, Saturator& right, double* xLeft, double* xRight, double* drivenLeft,
                               double* drivenRight, std::int32_t frames) noexcept;
  double Process(double x) noexcept;
  // The latest driven sample.
  double GetDrivenSample() const noexcept { return mDrivenSample; }
  double Gain() const noexcept { return mGain; }

  // v / (1 + (|v| / 0.41)^3.1)^(1 / 3.1): odd, follows v for small v and approaches +-0.41 (and gives 0
  // where the power overflows, beyond |v| of about 1e99, as the formula does). Evaluated with fast exp and
  // log, it agrees with the formula's pow to a few units in the last place.
  static double ClipCurve(double v) noexcept;

  // The clip at twice the rate, with the interpolator and decimator delaying by 31 base-rate samples.
  double ProcessOversampled(double x) noexcept;

  // The interpolator reads 31 earlier inputs, the decimator 31 earlier clipped even-phase samples and the
  // clipped odd-phase sample of 16 frames ago.
  static constexpr int kInputHistory = 31;
  static constexpr int kEvenHistory = 31;
  static constexpr int kOddHistory = 16;

private:
  static constexpr int kChunkFrames = 64;

  static BiquadSection DesignSection(const BiquadSpec& spec, double sampleRate) noexcept;

  // Up to kChunkFrames frames of N saturators in lockstep.
  template <std::size_t N>
  static void ProcessChunk(const std::array<Saturator*, N>& stages, const std::array<double*, N>& x,
                           const std::array<double*, N>& driven, std::int32_t frames) noexcept;
  // One channel's chunk of the oversampled clip: the histories, the chunk's frames, then padding up to whole
  // four-frame vectors. The clip's input goes to input[kInputHistory + n], its result comes out in output.
  // Kept between chunks, so that only the histories move, to the front, after each chunk.
  struct ClipChunk {
    std::array<double, kInputHistory + kChunkFrames + 4> input;
    std::array<double, kEvenHistory + kChunkFrames + 4> even;
    std::array<double, kOddHistory + kChunkFrames + 4> odd;
    std::array<double, kChunkFrames + 4> output;
  };
  template <std::size_t N>
  static void OversampleChunk(const std::array<Saturator*, N>& stages, std::int32_t frames) noexcept;

  std::array<BiquadSection, PreEmphasisSpecs.size()> mPre;
  std::array<BiquadSection, DeEmphasisSpecs.size()> mPost;
  double mGain = 1.0;
  double mGainTarget = 1.0;
  double mGainTargetDb = 0.0; // the drive mGainTarget was computed for
  double mSmoothCoef = 1.0;
  double mDrivenSample = 0.0;
  bool mSnapNext = true;
  ClipChunk mClip{}; // histories oldest first
};
