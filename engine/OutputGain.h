// The Output parameter's law: its range in dB and the linear gain a level gives.
#pragma once

#include <algorithm>
#include <cmath>

inline constexpr double kOutputGainMinDb = -24.0;
inline constexpr double kOutputGainMaxDb = 24.0;

// A level from outside (host automation, a state) kept within the range.
inline double ClampOutputGainDb(double gainDb) noexcept {
  return std::clamp(gainDb, kOutputGainMinDb, kOutputGainMaxDb);
}

inline double OutputGainLinear(double gainDb) noexcept { return std::pow(10.0, gainDb / 20.0); }
