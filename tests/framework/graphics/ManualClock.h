// A steady clock that a test moves by hand, for controls that take a SteadyClock.
#pragma once

#include "SteadyClock.h"

#include <chrono>
#include <memory>

namespace iplug::igraphics::test {

class ManualClock {
public:
  // The clock to hand to a control; it follows this object (shared, so it may outlive the test's copy).
  SteadyClock Clock() const {
    return [now = mNow] { return *now; };
  }
  void Advance(double seconds) {
    *mNow += std::chrono::duration_cast<SteadyTimePoint::duration>(std::chrono::duration<double>(seconds));
  }

private:
  std::shared_ptr<SteadyTimePoint> mNow = std::make_shared<SteadyTimePoint>(std::chrono::hours(1));
};

} // namespace iplug::igraphics::test
