// Reading and writing audio files through libsndfile: whatever it reads goes in, mono or stereo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qmrender {

struct Audio {
  std::uint32_t sampleRateHz = 48000;
  std::vector<std::vector<double>> channels; // each the same length; full scale is -1..1

  std::size_t Frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// Empty with a reason in error for a file that cannot be read or has other than one or two channels.
std::optional<Audio> ReadAudioFile(const std::filesystem::path& path, std::string& error);

// The file's extension names the format: .wav is 32-bit float WAV in the extensible form that float
// WAV needs, .aif/.aiff 32-bit float AIFF, .flac 24-bit FLAC, .ogg/.oga Ogg Vorbis. Formats without
// float samples clip beyond full scale and write silence for non-finite samples. False with a reason
// in error when the file cannot be written.
bool WriteAudioFile(const std::filesystem::path& path, const Audio& audio, std::string& error);

} // namespace qmrender
