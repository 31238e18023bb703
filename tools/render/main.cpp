// qm-render: writes the dry demo signal, renders an audio file through a VST3 bundle, or draws the editor.
#include "AudioFile.h"
#include "DemoSignal.h"
#include "EditorImage.h"
#include "RenderOptions.h"
#include "Renderer.h"

#include <chrono>
#include <cstdio>
#include <iostream>

namespace {

constexpr double kProgressAfterSeconds = 10.0; // shorter files render too fast to need a progress line

// Exit status 1 stands for work that failed; a malformed command line returns 2 from main instead.
int Fail(const std::string& message) {
  std::cerr << "qm-render: " << message << "\n";
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  using namespace qmrender;
  std::string error;
  const auto options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "qm-render: " << error << "\n" << kUsage;
    return 2;
  }
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  if (!options->editorImage.empty())
    return WriteEditorImage(options->editorImage, options->editorScale, error) ? 0 : Fail(error);
  if (options->demo) {
    // The cast drops a fraction, so --rate 44100.5 gives a demo at 44100 Hz.
    const auto rate = static_cast<std::uint32_t>(options->sampleRateHz.value_or(48000.0));
    return WriteAudioFile(options->output, MakeDemoSignal(rate), error) ? 0 : Fail(error);
  }

  const auto input = ReadAudioFile(options->input, error);
  if (!input) return Fail(error);
  // Starts below any real percentage so that 0% is printed too. A value still negative after
  // rendering means that no progress line was written.
  int shownPercent = -1;
  ProgressFunc progress;
  // For shorter input the function stays empty, and RunBlocks tests for that before calling it. At
  // 48000 Hz the line appears from 480001 frames on.
  if (input->Frames() > kProgressAfterSeconds * input->sampleRateHz) {
    progress = [&shownPercent](double fraction) {
      const int percent = static_cast<int>(fraction * 100.0);
      // Called after each block, so repeats are dropped: 0.012 and 0.019 both give 1 and print
      // once. During the tail the fraction stays at 1.
      if (percent == shownPercent) return;
      shownPercent = percent;
      std::fprintf(stderr, "\rrendering %3d%%", percent);
      std::fflush(stderr);
    };
  }
  // The measured time spans all of Render, including opening the bundle and setting up the
  // plug-in, but not reading or writing the audio files.
  const auto start = std::chrono::steady_clock::now();
  const auto output = Render(*options, *input, error, progress);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The progress line is redrawn with a carriage return and has no line end, so this must come
  // before the error message or the summary.
  if (shownPercent >= 0) std::fputc('\n', stderr);
  if (!output) return Fail(error);
  // How much faster than playback the plug-in ran, tail included.
  const double audioSeconds = static_cast<double>(output->Frames()) / output->sampleRateHz;
  std::fprintf(stderr, "rendered %.2f s of audio in %.3f s: %.1f times real time\n", audioSeconds, elapsed.count(),
               elapsed.count() > 0.0 ? audioSeconds / elapsed.count() : 0.0);
  return WriteAudioFile(options->output, *output, error) ? 0 : Fail(error);
}
