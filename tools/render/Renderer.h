// Renders an audio file through a VST3 bundle the way a host would bounce a track offline.
#pragma once

#include "AudioFile.h"
#include "RenderOptions.h"

#include <functional>
#include <optional>
#include <string>

namespace qmrender {

// Called now and then with the fraction of the input done (0..1).
using ProgressFunc = std::function<void(double fraction)>;

// The stereo float result including the tail, or empty with a reason in error.
std::optional<Audio> Render(const RenderOptions& options, const Audio& input, std::string& error,
                            const ProgressFunc& progress = {});

} // namespace qmrender
