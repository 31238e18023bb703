// Reading and writing audio files through libsndfile.
#include "AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace qmrender {
namespace {

// Both directions work in blocks of this many frames, so a stereo buffer holds 8192 doubles.
constexpr sf_count_t kFramesPerBlock = 4096;

struct OutputFormat {
  const char* extension;
  int format;
};

// Extensions are lower case with the dot, the form OutputFormatFor compares against.
constexpr OutputFormat kOutputFormats[] = {
    {".wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT}, {".aif", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
    {".aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT}, {".flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    {".ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},  {".oga", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
};

// Used for reading, where the result of closing does not matter. WriteAudioFile closes by hand
// because it needs that result.
struct CloseFile {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using File = std::unique_ptr<SNDFILE, CloseFile>;

std::optional<int> OutputFormatFor(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Makes "Take.WAV" match ".wav". The unsigned char parameter matters, since std::tolower is
  // undefined for negative values other than EOF.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const OutputFormat& known : kOutputFormats)
    if (extension == known.extension) return known.format;
  return std::nullopt;
}

// Interleaves and writes block by block: 10000 frames go out as 4096, 4096 and 1808. All channels
// must be as long as the first, whose length Frames gives.
bool WriteFrames(SNDFILE* file, const Audio& audio, bool floatSamples) {
  const std::size_t channelCount = audio.channels.size();
  std::vector<double> interleaved;
  interleaved.reserve(static_cast<std::size_t>(kFramesPerBlock) * channelCount);
  for (std::size_t done = 0; done < audio.Frames();) {
    const std::size_t frames = std::min<std::size_t>(kFramesPerBlock, audio.Frames() - done);
    interleaved.clear();
    for (std::size_t i = done; i < done + frames; ++i) {
      for (const auto& channel : audio.channels) {
        const double sample = channel[i];
        // Integer and lossy encoders have no way to carry them, and converting them is undefined.
        interleaved.push_back(floatSamples || std::isfinite(sample) ? sample : 0.0);
      }
    }
    const auto count = static_cast<sf_count_t>(frames);
    // The count is in frames, not samples, and a short write counts as failure.
    if (sf_writef_double(file, interleaved.data(), count) != count) return false;
    done += frames;
  }
  return true;
}

} // namespace

std::optional<Audio> ReadAudioFile(const std::filesystem::path& path, std::string& error) {
  SF_INFO info{};
  const File file(sf_open(path.c_str(), SFM_READ, &info));
  if (!file) {
    // No handle exists after a failed open, so sf_strerror is given null to report the error of
    // that open.
    error = "cannot read " + path.string() + ": " + sf_strerror(nullptr);
    return std::nullopt;
  }
  if (info.channels != 1 && info.channels != 2) {
    error =
        path.string() + ": " + std::to_string(info.channels) + "-channel files are not supported (use mono or stereo)";
    return std::nullopt;
  }
  Audio audio;
  audio.sampleRateHz = static_cast<std::uint32_t>(info.samplerate);
  audio.channels.assign(static_cast<std::size_t>(info.channels), {});
  // Read to the end rather than trusting the header's length, which a cut-off file overstates.
  std::vector<double> interleaved(static_cast<std::size_t>(kFramesPerBlock * info.channels));
  for (;;) {
    // Returns the frames actually read; zero stands for the end as well as for an error, which
    // sf_error tells apart after the loop.
    const sf_count_t frames = sf_readf_double(file.get(), interleaved.data(), kFramesPerBlock);
    if (frames <= 0) break;
    // Samples lie as left, right, left, right, so one pointer walks the block while the inner loop
    // deals them out to the channels.
    const double* frame = interleaved.data();
    for (sf_count_t i = 0; i < frames; ++i)
      for (auto& channel : audio.channels) channel.push_back(*frame++);
  }
  if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
    error = "cannot read " + path.string() + ": " + sf_strerror(file.get());
    return std::nullopt;
  }
  return audio;
}

bool WriteAudioFile(const std::filesystem::path& path, const Audio& audio, std::string& error) {
  const std::optional<int> format = OutputFormatFor(path);
  if (!format) {
    error = "cannot tell the format of " + path.string() +
            " from its extension (use .wav, .aif, .aiff, .flac, .ogg or .oga)";
    return false;
  }
  SF_INFO info{};
  info.samplerate = static_cast<int>(audio.sampleRateHz);
  info.channels = static_cast<int>(audio.channels.size());
  info.format = *format;
  // Checks the combination of format, channels and rate before any file is created.
  if (!sf_format_check(&info)) {
    error = "cannot write " + std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
            " Hz into " + path.string();
    return false;
  }
  // Written beside the target and renamed over it, so a failed write never destroys an existing file
  // (the output may well be the input file).
  std::filesystem::path partial = path;
  // Appends to the whole name, so "out.wav" becomes "out.wav.partial". The format was already
  // chosen from the real path, so the changed extension has no effect.
  partial += ".partial";
  SNDFILE* file = sf_open(partial.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = "cannot write " + path.string() + ": " + sf_strerror(nullptr);
    return false;
  }
  // Makes values beyond full scale stop at the limit when converted to integers, where they could
  // otherwise wrap around: 1.2 is stored as the maximum.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Only the float subtypes, WAV and AIFF here, keep NaN and infinity; FLAC and Vorbis get zeros.
  bool written = WriteFrames(file, audio, (*format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT);
  // The message is fetched before sf_close, which frees the handle it comes from.
  if (!written) error = "cannot write " + path.string() + ": " + sf_strerror(file);
  // Closing finishes the encoding and the header, so it can fail too.
  if (sf_close(file) != 0 && written) {
    written = false;
    error = "cannot write " + path.string();
  }
  if (written) {
    std::error_code renameError;
    // Comes after closing, so the target is replaced only by a finished file.
    std::filesystem::rename(partial, path, renameError);
    if (!renameError) return true;
    error = "cannot write " + path.string() + ": " + renameError.message();
  }
  // Reached when writing, closing or renaming failed. A failure to remove the partial file is
  // ignored, so error keeps the original cause.
  std::error_code ignored;
  std::filesystem::remove(partial, ignored);
  return false;
}

} // namespace qmrender
