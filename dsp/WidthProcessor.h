// Mid/side width with a decorrelated copy of the mid added to the sides, and a detector that tells whether
// a two-channel signal is really mono.
#pragma once

#include "BiquadSection.h"

#include <array>
#include <cstdint>

enum class WidthMode : std::int32_t {
  kAuto = 0, // the detector decides
  kStereo = 1,
  kMono = 2,
};

// The detector's verdict on a two-channel input.
enum class WidthVerdict : std::int32_t {
  kNone = 0, // not measured yet
  kStereo = 1,
  kMono = 2,
};

struct WidthSettings {
  float amount = 0.0f; // -1..1 (Width / 100)
  WidthMode mode = WidthMode::kAuto;
};

// Gains, detector thresholds and the decorrelator's four Schroeder all-passes work in single precision;
// mid, side and the outputs in double. The detector measures 0.5 s from the first sample above -60 dBFS:
// side more than 30 dB under mid means mono, less than 20 dB under means stereo, in between the verdict
// from before the last re-arming stands. 2 s of silence re-arm it. Prepare allocates nothing; Reset clears
// buffers and detector and jumps the gains. All calls come from the audio thread (Prepare from set-up).
class WidthProcessor {
public:
  void Prepare(double sampleRate) noexcept;
  void Reset() noexcept;
  void ClearBuffers() noexcept;
  void Configure(const WidthSettings& settings) noexcept;
  void SetMonoInput(bool value) noexcept { mMonoInput = value; }
  bool IsMono() const noexcept;

  // Feeds frames to the mono detector alone, as Process would in auto mode, and leaves the gains be; mono
  // receives IsMono after each frame.
  void Analyse(const double* left, const double* right, bool* mono, std::int32_t frames) noexcept;

  // Output may be the same arrays as input. Nothing happens for frames <= 0.
  void Process(const double* inL, const double* inR, double* outL, double* outR, std::int32_t frames) noexcept;

  WidthVerdict Decision() const noexcept { return mDecision; }
  float SideGain() const noexcept { return mSideGain; }
  float DecorGain() const noexcept { return mDecorGain; }

private:
  static constexpr std::uint64_t kRingSize = 1024;

  struct GainTargets {
    float side;
    float decor;
  };

  GainTargets Targets() const noexcept;
  void ClearDetector() noexcept;
  void Detect(float m, float s) noexcept;
  void ClearRings() noexcept;

  double mSampleRate = 48000.0;
  float mAmount = 0.0f;
  WidthMode mMode = WidthMode::kAuto;
  bool mMonoInput = false;
  float mSmoothCoef = 1.0f; // 50 ms
  float mSideGain = 1.0f;
  float mDecorGain = 0.0f;
  bool mDecorActive = false;
  BiquadSection mHighPass; // 120 Hz after the all-pass chain
  std::array<std::array<float, kRingSize>, 4> mRings{};
  std::array<std::int64_t, 4> mRingDelays{};
  std::uint64_t mRingIndex = 0;
  WidthVerdict mDecision = WidthVerdict::kNone;
  WidthVerdict mRemembered = WidthVerdict::kNone; // verdict from before the last re-arming; decides the middle band
  bool mRearmed = false;
  float mThreshold = 0.001f;
  std::int32_t mWindowLength = 24000;
  std::int32_t mHoldLength = 96000;
  std::int32_t mMeasured = 0;
  std::int32_t mSilentRun = 0;
  double mMidEnergy = 0.0;
  double mSideEnergy = 0.0;
};
