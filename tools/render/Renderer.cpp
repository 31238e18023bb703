// Renders an audio file through a VST3 bundle the way a host would bounce a track offline.
#include "Renderer.h"

#include "host/AudioBlock.h"
#include "host/Module.h"
#include "host/Plugin.h"

#include <algorithm>
#include <cmath>

namespace qmrender {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Renders audio offline through a plug-in and returns it as stereo float samples. Render follows
// the order VST3 expects: initialise, choose the buses, set up processing, activate, start
// processing, then hand over blocks. Settings are resolved to normalized values before any audio
// work, so a mistyped title or value fails early. RunBlocks then feeds the input followed by
// silence, and this level decides when the tail has died away. On an early return the plug-in's
// destructor does the teardown.
constexpr double kSilenceLevel = 3.16e-5; // -90 dBFS
constexpr double kSilenceSecondsToStop = 1.0;

struct Setting {
  ParamID id;
  double normalized;
};

// Looks up each title and converts its text through the plug-in itself, so Initialize must have
// succeeded before. The first bad setting ends the whole render. A title given twice stays in the
// result twice, in command-line order.
std::optional<std::vector<Setting>> ResolveSettings(const vst3host::Plugin& plugin, const RenderOptions& options,
                                                    std::string& error) {
  std::vector<Setting> resolved;
  for (const auto& [title, valueText] : options.settings) {
    const auto parameter = plugin.FindParameter(title);
    if (!parameter) {
      error = "the plug-in has no parameter \"" + title + "\"; it has:";
      for (const auto& known : plugin.Parameters()) error += " \"" + known.title + "\"";
      return std::nullopt;
    }
    const auto normalized = plugin.NormalizedFromText(parameter->id, valueText);
    if (!normalized || !std::isfinite(*normalized)) {
      error = "\"" + valueText + "\" is not a value of \"" + parameter->title + "\"";
      return std::nullopt;
    }
    resolved.push_back({parameter->id, *normalized});
  }
  return resolved;
}

// Mono files go in as mono where the plug-in takes mono; otherwise they are fed to both channels.
int NegotiateInputChannels(vst3host::Plugin& plugin, int fileChannels) {
  // Needs the plug-in inactive, as bus arrangements cannot change once it is active. Only
  // kResultTrue counts as agreement to mono in and stereo out.
  if (fileChannels == 1 && plugin.SetChannels(1, 2) == kResultTrue) return 1;
  plugin.SetChannels(2, 2);
  return 2;
}

// Feeds the input through in blocks, then silence until the output has stayed quiet for a while or
// the tail limit is reached.
std::optional<Audio> RunBlocks(vst3host::Plugin& plugin, vst3host::AudioBlock& block, const Audio& input, double rate,
                               const RenderOptions& options, const ProgressFunc& progress, std::string& error) {
  Audio output;
  output.sampleRateHz = static_cast<std::uint32_t>(std::lround(rate));
  output.channels.assign(2, {});
  const std::size_t inputFrames = input.Frames();
  const auto maxFrames = inputFrames + static_cast<std::size_t>(options.maxTailSeconds * rate);
  const auto quietFramesToStop = static_cast<std::size_t>(kSilenceSecondsToStop * rate);
  for (auto& channel : output.channels) channel.reserve(inputFrames + quietFramesToStop);

  std::size_t quietFrames = 0;
  for (std::size_t done = 0; done < maxFrames && (done < inputFrames || quietFrames < quietFramesToStop);) {
    const int frames = static_cast<int>(std::min<std::size_t>(options.blockSize, maxFrames - done));
    for (int c = 0; c < block.InputChannels(); ++c) {
      const auto& source = input.channels[std::min<std::size_t>(c, input.channels.size() - 1)];
      for (int i = 0; i < frames; ++i) block.SetInput(c, i, done + i < inputFrames ? source[done + i] : 0.0);
    }
    if (block.Process(*plugin.Processor(), frames) != kResultOk) {
      error = "the plug-in failed to process a block";
      return std::nullopt;
    }
    for (int i = 0; i < frames; ++i) {
      double peak = 0.0;
      for (int c = 0; c < 2; ++c) {
        output.channels[c].push_back(block.Output(c, i));
        peak = std::max(peak, std::abs(block.Output(c, i)));
      }
      // Only quiet after the input counts: a pause within the music must not end the render.
      quietFrames = peak < kSilenceLevel && done + i >= inputFrames ? quietFrames + 1 : 0;
    }
    done += static_cast<std::size_t>(frames);
    if (progress && inputFrames > 0) progress(std::min(1.0, static_cast<double>(done) / inputFrames));
  }
  return output;
}

} // namespace

std::optional<Audio> Render(const RenderOptions& options, const Audio& input, std::string& error,
                            const ProgressFunc& progress) {
  auto module = vst3host::Module::Open(options.bundle, error);
  if (!module) return std::nullopt;
  auto plugin = vst3host::Plugin::Create(*module, error);
  if (!plugin) return std::nullopt;
  if (plugin->Initialize() != kResultOk) {
    error = "the plug-in refused to initialise";
    return std::nullopt;
  }
  const auto settings = ResolveSettings(*plugin, options, error);
  if (!settings) return std::nullopt;

  const double rate = options.sampleRateHz.value_or(input.sampleRateHz);
  const int inputChannels = NegotiateInputChannels(*plugin, static_cast<int>(input.channels.size()));
  if (plugin->Setup(rate, options.blockSize, kSample32, kOffline) != kResultOk) {
    error = "the plug-in refused to process at " + std::to_string(rate) + " Hz in blocks of " +
            std::to_string(options.blockSize);
    return std::nullopt;
  }
  for (const Setting& setting : *settings) plugin->Controller()->setParamNormalized(setting.id, setting.normalized);
  if (plugin->SetActive(true) != kResultOk) {
    error = "the plug-in refused to activate";
    return std::nullopt;
  }
  plugin->SetProcessing(true); // hosts ignore this answer too

  vst3host::AudioBlock block(inputChannels, 2, options.blockSize);
  block.SetProcessMode(kOffline);
  block.Context().sampleRate = rate;
  // The processor learns the settings through its parameter queues, as automation at the first sample.
  for (const Setting& setting : *settings) block.Changes().AddPoint(setting.id, 0, setting.normalized);
  return RunBlocks(*plugin, block, input, rate, options, progress, error);
}

} // namespace qmrender
