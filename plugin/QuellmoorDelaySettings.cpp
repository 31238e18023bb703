// The plug-in's side of the settings menu: input mode, accent colour and window scale (UI thread).
#include "QuellmoorDelay.h"

int QuellmoorDelay::GetInputModeSetting() const { return static_cast<int>(mAudioShared.inputMode.load()); }

void QuellmoorDelay::SetInputModeSetting(int mode) {
  // Raised before the mode is stored, so the block that sees auto also restarts the mono detection;
  // choosing auto again is how the user asks for a fresh detection.
  if (mode < static_cast<int>(InputMode::kAuto) || mode > static_cast<int>(InputMode::kLeftOnly)) return;
  if (mode == static_cast<int>(InputMode::kAuto)) mAudioShared.redetectRequest = true;
  mAudioShared.inputMode = static_cast<InputMode>(mode);
}

void QuellmoorDelay::SetWindowScaleSetting(float scale) { SetUIScale(scale); }

int QuellmoorDelay::GetAccentSetting() const { return mAccentIndex.load(); }

void QuellmoorDelay::SetAccentSetting(int accentIndex) {
  if (accentIndex < 0 || accentIndex >= kNumAccents) accentIndex = 0;
  // The same accent again must not rebuild the editor under the user's pointer.
  if (mAccentIndex.exchange(accentIndex) != accentIndex) mRestyleRequest = true;
}
