// The dry demo signal: a few plucked tones with room between them for the echoes.
#pragma once

#include "AudioFile.h"

namespace qmrender {

// Stereo, about four seconds; the same every time.
Audio MakeDemoSignal(std::uint32_t sampleRateHz = 48000);

} // namespace qmrender
