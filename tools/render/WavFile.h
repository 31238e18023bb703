// Reading and writing WAV files: PCM 16, 24 and 32 bit and 32-bit float, mono or stereo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qmrender {

enum class WavFormat { kPcm16, kPcm24, kPcm32, kFloat32 };

struct WavAudio {
  std::uint32_t sampleRateHz = 48000;
  WavFormat format = WavFormat::kFloat32;
  std::vector<std::vector<double>> channels; // each the same length; samples in -1..1 for PCM

  std::size_t Frames() const { return channels.empty() ? 0 : channels.front().size(); }
};

// Empty with a reason in error for a file that cannot be read, is not WAV, or uses another encoding
// or channel count.
std::optional<WavAudio> ReadWav(const std::filesystem::path& path, std::string& error);
std::optional<WavAudio> ParseWav(const std::vector<char>& bytes, std::string& error);

// PCM samples beyond full scale are clipped. False with a reason in error when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const WavAudio& audio, std::string& error);
std::vector<char> EncodeWav(const WavAudio& audio);

} // namespace qmrender
