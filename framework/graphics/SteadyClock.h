// The steady time that timed controls (meter ballistics, animations) read; tests replace it.
#pragma once

#include <chrono>
#include <functional>

namespace iplug::igraphics {

using SteadyTimePoint = std::chrono::steady_clock::time_point;
// Answers the current steady time. UI thread, like the controls that hold one.
using SteadyClock = std::function<SteadyTimePoint()>;

inline SteadyTimePoint SystemSteadyNow() { return std::chrono::steady_clock::now(); }

// Seconds from `from` to `to` in double precision.
inline double SecondsBetween(SteadyTimePoint from, SteadyTimePoint to) {
  return std::chrono::duration<double>(to - from).count();
}

} // namespace iplug::igraphics
