// The dry demo signal.
#include "DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qmrender {
namespace {

struct Pluck {
  double startSeconds;
  double frequencyHz;
  double pan; // -1 left .. 1 right
};

// A short phrase, panned so the echoes' stereo behaviour is audible.
constexpr Pluck kPhrase[] = {
    {0.00, 220.00, -0.4}, {0.50, 329.63, 0.4}, {1.00, 261.63, -0.2}, {1.75, 392.00, 0.3}, {2.50, 196.00, 0.0},
};
constexpr double kLengthSeconds = 4.0;
constexpr double kDecaySeconds = 0.25;   // time for a tone to fall by 1/e
constexpr double kAttackSeconds = 0.002; // avoids a click at the onset
constexpr double kPeak = 0.35;

} // namespace

Audio MakeDemoSignal(std::uint32_t sampleRateHz) {
  Audio audio;
  audio.sampleRateHz = sampleRateHz;
  const auto frames = static_cast<std::size_t>(kLengthSeconds * sampleRateHz);
  audio.channels.assign(2, std::vector<double>(frames, 0.0));
  for (const Pluck& pluck : kPhrase) {
    const double leftGain = std::cos((pluck.pan + 1.0) * std::numbers::pi / 4.0);
    const double rightGain = std::sin((pluck.pan + 1.0) * std::numbers::pi / 4.0);
    const auto start = static_cast<std::size_t>(pluck.startSeconds * sampleRateHz);
    for (std::size_t i = start; i < frames; ++i) {
      const double t = static_cast<double>(i - start) / sampleRateHz;
      const double envelope = std::min(1.0, t / kAttackSeconds) * std::exp(-t / kDecaySeconds);
      if (t > kAttackSeconds && envelope < 1e-5) break;
      // Fundamental plus two quickly fading overtones, like a plucked string.
      const double phase = 2.0 * std::numbers::pi * pluck.frequencyHz * t;
      const double tone = std::sin(phase) + 0.5 * std::exp(-t / 0.08) * std::sin(2.0 * phase) +
                          0.25 * std::exp(-t / 0.04) * std::sin(3.0 * phase);
      const double sample = kPeak * envelope * tone / 1.75;
      audio.channels[0][i] += leftGain * sample;
      audio.channels[1][i] += rightGain * sample;
    }
  }
  return audio;
}

} // namespace qmrender
