// The dry demo signal: a few plucked tones with room between them for the echoes.
#pragma once

#include "WavFile.h"

namespace qmrender {

// Stereo, 16-bit PCM, about four seconds; the same every time.
WavAudio MakeDemoSignal(std::uint32_t sampleRateHz = 48000);

} // namespace qmrender
