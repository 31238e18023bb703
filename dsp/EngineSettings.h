// The delay parameters in the delay engine's own units; built by the plug-in from its parameters.
#pragma once

#include <cstdint>

// How the two delay lines are wired.
enum class EchoRouting : int32_t {
  kSeparateLines = 0, // each input feeds its own line
  kPingPong = 1,      // the mono sum feeds the left line, whose echoes feed the right one
};

struct EngineSettings {
  double timeLeftSec = 0.5;
  double timeRightSec = 0.5;
  double feedback = 0.3; // fraction, 0 to 0.95
  EchoRouting pingPong = EchoRouting::kSeparateLines;
  double feedbackExponent = 1.0;
  double feedbackCompress = 0.0;
  double lowCutHz = 0.0;  // 20 means off
  double highCutHz = 0.0; // 20000 means off
  double toneHz = 0.0;
  double wobble = 0.0; // fraction, 0 to 2

  bool operator==(const EngineSettings&) const = default;
};
