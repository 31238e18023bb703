// Reading and writing WAV files.
#include "WavFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qmrender {
namespace {

// Converts between the bytes of a RIFF WAVE file and per-channel vectors of doubles. Reading walks
// the chunk list in memory: the format chunk is checked and remembered, then the data chunk after
// it is split into frames and decoded sample by sample. Writing goes the other way, putting a
// fixed 44-byte header before the interleaved samples, and reaches the target path through a
// temporary file beside it. Parsing, reading and writing report failure as an empty result or
// false, with the reason in the caller's error string.
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

static_assert(std::endian::native == std::endian::little, "WAV is little-endian; so is this code");

// Copied with memcpy because a field can lie at any offset in the buffer, where a cast pointer
// could be misaligned. The caller makes sure that four bytes are there.
std::uint32_t ReadU32(const char* at) {
  std::uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

std::uint16_t ReadU16(const char* at) {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

// Writes the object's own bytes, so T decides the width of the field in the file. The header code
// names T explicitly to keep integer promotion from widening a field.
template <class T>
void Append(std::vector<char>& out, T value) {
  const char* bytes = reinterpret_cast<const char*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Appended byte by byte: a range insert here trips a false overflow warning of GCC 12 at -O3.
void AppendTag(std::vector<char>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(tag[i]);
}

int BytesPerSample(WavFormat format) {
  return format == WavFormat::kPcm16 ? 2 : format == WavFormat::kPcm24 ? 3 : 4;
}

// PCM is divided by the magnitude of its most negative value, so at 16 bits -32768 becomes exactly
// -1.0 and 32767 about 0.99997. Float samples pass through unscaled and may lie beyond 1.
double DecodeSample(const char* at, WavFormat format) {
  switch (format) {
  case WavFormat::kPcm16: return static_cast<std::int16_t>(ReadU16(at)) / 32768.0;
  case WavFormat::kPcm24: {
    // Each byte goes through uint8_t first, since a negative char would spread ones over the
    // higher bits. Example: FF FF FF gives raw 0x00FFFFFF, shifted to 0xFFFFFF00, which is -256 as
    // a signed value and -1/8388608 after the division.
    const std::uint32_t raw = static_cast<std::uint8_t>(at[0]) | static_cast<std::uint8_t>(at[1]) << 8 |
                              static_cast<std::uint32_t>(static_cast<std::uint8_t>(at[2])) << 16;
    return static_cast<std::int32_t>(raw << 8) / 2147483648.0; // sign-extended through the top byte
  }
  case WavFormat::kPcm32: return static_cast<std::int32_t>(ReadU32(at)) / 2147483648.0;
  case WavFormat::kFloat32: return std::bit_cast<float>(ReadU32(at));
  }
  return 0.0;
}

// The result lies in -fullScale..fullScale - 1. The second clamp is needed because the positive
// side is one step shorter: at 16 bits 1.0 scales to 32768, which would wrap to -32768 in an
// int16_t, and is held at 32767.
std::int32_t ToInteger(double sample, double fullScale) {
  // NaN would pass through both clamps and has no integer value to cast to. Infinities become
  // silence here too, not full scale.
  if (!std::isfinite(sample)) return 0;
  const double scaled = std::round(std::clamp(sample, -1.0, 1.0) * fullScale);
  return static_cast<std::int32_t>(std::clamp(scaled, -fullScale, fullScale - 1.0));
}

void EncodeSample(std::vector<char>& out, double sample, WavFormat format) {
  switch (format) {
  case WavFormat::kPcm16: Append(out, static_cast<std::int16_t>(ToInteger(sample, 32768.0))); break;
  case WavFormat::kPcm24: {
    const std::int32_t value = ToInteger(sample, 8388608.0);
    for (int shift = 0; shift < 24; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
    break;
  }
  case WavFormat::kPcm32: Append(out, ToInteger(sample, 2147483648.0)); break;
  case WavFormat::kFloat32: Append(out, static_cast<float>(sample)); break;
  }
}

std::optional<WavFormat> FormatOf(std::uint16_t tag, std::uint16_t bits, std::string& error) {
  if (tag == kFormatPcm && bits == 16) return WavFormat::kPcm16;
  if (tag == kFormatPcm && bits == 24) return WavFormat::kPcm24;
  if (tag == kFormatPcm && bits == 32) return WavFormat::kPcm32;
  if (tag == kFormatFloat && bits == 32) return WavFormat::kFloat32;
  if (tag == kFormatPcm || tag == kFormatFloat)
    error = std::to_string(bits) + "-bit " + (tag == kFormatPcm ? "PCM" : "float") +
            " WAV is not supported (use PCM 16, 24 or 32 bit, or 32-bit float)";
  else
    error = "WAV encoding " + std::to_string(tag) + " is not supported (use PCM 16, 24 or 32 bit, or 32-bit float)";
  return std::nullopt;
}

} // namespace

std::optional<WavAudio> ParseWav(const std::vector<char>& bytes, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return std::nullopt;
  }
  std::optional<WavFormat> format;
  WavAudio audio;
  int channelCount = 0;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const char* chunk = bytes.data() + at;
    const std::size_t size = ReadU32(chunk + 4);
    // The stated size may run past the end of the buffer, so reads are bounded by what is there:
    // with 100 bytes left after the header and a size of 4000, available is 100.
    const std::size_t available = std::min(size, bytes.size() - at - 8);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Too short for the basic fields: the walk ends and the error after the loop is reported.
      if (available < 16) break;
      std::uint16_t tag = ReadU16(chunk + 8);
      channelCount = ReadU16(chunk + 10);
      audio.sampleRateHz = ReadU32(chunk + 12);
      const std::uint16_t bits = ReadU16(chunk + 22);
      // An extensible chunk too short to hold the sub-format keeps its tag, which FormatOf then
      // refuses.
      if (tag == kFormatExtensible && available >= 40) tag = ReadU16(chunk + 32); // the sub-format's leading word
      format = FormatOf(tag, bits, error);
      if (!format) return std::nullopt;
      if (channelCount != 1 && channelCount != 2) {
        error = std::to_string(channelCount) + "-channel WAV is not supported (use mono or stereo)";
        return std::nullopt;
      }
      if (audio.sampleRateHz == 0) {
        error = "the WAV file has a sample rate of 0";
        return std::nullopt;
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!format) {
        error = "the WAV file has no format chunk before its data";
        return std::nullopt;
      }
      audio.format = *format;
      // Neither factor can be zero, as the channel count was checked when format was set, so the
      // division below is defined.
      const std::size_t frameBytes = static_cast<std::size_t>(BytesPerSample(*format) * channelCount);
      const std::size_t frames = available / frameBytes; // a cut-off last frame is dropped
      audio.channels.assign(static_cast<std::size_t>(channelCount), std::vector<double>(frames));
      for (std::size_t frame = 0; frame < frames; ++frame) {
        for (int c = 0; c < channelCount; ++c) {
          const char* sample = chunk + 8 + frame * frameBytes + static_cast<std::size_t>(c * BytesPerSample(*format));
          audio.channels[static_cast<std::size_t>(c)][frame] = DecodeSample(sample, *format);
        }
      }
      // The first data chunk ends the parse. An empty one still succeeds, with channels of length
      // zero.
      return audio;
    }
    // Advances by the stated size, not the available one, so a chunk that overruns the buffer also
    // ends the loop.
    at += 8 + size + (size & 1); // chunks are padded to an even length
  }
  error = format ? "the WAV file has no data chunk" : "the WAV file has no format chunk";
  return std::nullopt;
}

std::optional<WavAudio> ReadWav(const std::filesystem::path& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path.string();
    return std::nullopt;
  }
  // The extra parentheses around the first argument keep this from being read as a function
  // declaration.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::optional<WavAudio> audio = ParseWav(bytes, error);
  if (!audio) error = path.string() + ": " + error;
  return audio;
}

// The data size must fit in 32 bits, which WriteWav checks before it calls this. Every channel
// must be as long as the first, the only one Frames() looks at.
std::vector<char> EncodeWav(const WavAudio& audio) {
  const auto channels = static_cast<std::uint16_t>(audio.channels.size());
  const auto bytesPerSample = static_cast<std::uint16_t>(BytesPerSample(audio.format));
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(audio.Frames() * channels * bytesPerSample);
  std::vector<char> out;
  out.reserve(44 + dataBytes);
  AppendTag(out, "RIFF");
  // Counts everything after this field, pad byte included. Three mono 24-bit frames have 9 data
  // bytes, so this is 36 + 9 + 1 = 46, while the data chunk still states 9.
  Append<std::uint32_t>(out, 36 + dataBytes + (dataBytes & 1));
  AppendTag(out, "WAVE");
  AppendTag(out, "fmt ");
  Append<std::uint32_t>(out, 16);
  Append<std::uint16_t>(out, audio.format == WavFormat::kFloat32 ? kFormatFloat : kFormatPcm);
  Append<std::uint16_t>(out, channels);
  Append<std::uint32_t>(out, audio.sampleRateHz);
  Append<std::uint32_t>(out, audio.sampleRateHz * channels * bytesPerSample);
  Append<std::uint16_t>(out, static_cast<std::uint16_t>(channels * bytesPerSample));
  Append<std::uint16_t>(out, static_cast<std::uint16_t>(bytesPerSample * 8));
  AppendTag(out, "data");
  Append<std::uint32_t>(out, dataBytes);
  for (std::size_t frame = 0; frame < audio.Frames(); ++frame)
    for (const auto& channel : audio.channels) EncodeSample(out, channel[frame], audio.format);
  if (dataBytes & 1) out.push_back(0);
  return out;
}

bool WriteWav(const std::filesystem::path& path, const WavAudio& audio, std::string& error) {
  const std::uint64_t dataBytes =
      std::uint64_t{audio.Frames()} * audio.channels.size() * static_cast<std::uint64_t>(BytesPerSample(audio.format));
  // Counted in 64 bits so that the product cannot wrap first. The margin of 44 leaves room for the
  // 36 header bytes and the pad byte that the RIFF size adds.
  if (dataBytes > 0xFFFFFFFFull - 44) {
    error = "the audio is too long for a WAV file: " + path.string();
    return false;
  }
  const std::vector<char> bytes = EncodeWav(audio);
  // Written beside the target and renamed over it, so a failed write never destroys an existing file
  // (the output may well be the input file).
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the check below must
    // therefore come after it.
    if (file) file.close();
    if (!file) {
      std::error_code ignored;
      std::filesystem::remove(partial, ignored);
      error = "cannot write " + path.string();
      return false;
    }
  }
  std::error_code renameError;
  std::filesystem::rename(partial, path, renameError);
  if (renameError) {
    std::filesystem::remove(partial, renameError);
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

} // namespace qmrender
