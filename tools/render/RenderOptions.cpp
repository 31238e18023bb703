// The renderer's command line.
#include "RenderOptions.h"

#include <charconv>
#include <cmath>

namespace qmrender {

// Printed by main to standard output for --help and to standard error after a malformed command
// line. The ranges and defaults quoted here are plain text that repeats the checks in
// ParseRenderOptions and the initialisers in RenderOptions, so a changed limit has to be changed
// here as well.
const char* const kUsage =
    "usage: qm-render --demo OUT [--rate HZ]\n"
    "       qm-render --editor-png OUT.png [--scale S]\n"
    "       qm-render BUNDLE.vst3 IN OUT [--set \"Title=Value\"]... [--rate HZ] [--block N] [--tail SECONDS]\n"
    "       qm-render --help\n"
    "  IN       a mono or stereo audio file: WAV, AIFF, FLAC, Ogg and the other formats libsndfile reads\n"
    "  OUT      written in the format its extension names: .wav (32-bit float), .aif or .aiff (32-bit\n"
    "           float), .flac (24 bit), .ogg or .oga (Vorbis)\n"
    "  --set    sets a parameter by its title to a value in its own units or one of its texts,\n"
    "           e.g. --set \"Feedback=50\" --set \"Sync=off\" --set \"Note L=1/8D\"\n"
    "  --rate   runs the plug-in (and writes OUT) at this sample rate; default: the rate of IN\n"
    "  --block  largest block handed to the plug-in per call (1..8192, default 512)\n"
    "  --tail   longest time rendered after the input ends (default 30); rendering stops earlier\n"
    "           once the output has stayed below -90 dBFS for a second\n"
    "  --editor-png  draws the plug-in's editor, as a host opens it, into a PNG of 1000 x 456 pixels\n"
    "           times the window scale given by --scale (0.75..2, default 1); no display is needed\n";

namespace {

// True only when the whole text is one finite number. Comparing stop with end refuses "48000Hz",
// whose leading digits alone would parse, and isfinite refuses "inf" and "nan", which from_chars
// accepts. The value may have been overwritten even when the result is false.
bool ParseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && std::isfinite(value);
}

} // namespace

// Walks the arguments once from left to right, collecting options and positional arguments
// independently, then decides the mode from what was found. Options may therefore stand before,
// between or after the files. A repeated option overwrites its earlier value, except --set, whose
// settings accumulate in order.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error) {
  RenderOptions options;
  // Asking for help is never a mistake, whatever else the command line holds.
  for (const std::string& argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return options;
    }
  }
  std::vector<std::string> positional;
  bool hasScale = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool takesValue = argument == "--set" || argument == "--rate" || argument == "--block" ||
                            argument == "--tail" || argument == "--editor-png" || argument == "--scale";
    // This check lets the branches below use arguments[++i] without a bounds test, so a new option
    // with a value must be added to takesValue too. The next argument is taken whatever it looks
    // like: in "--rate --demo" the text "--demo" becomes the rate and is refused as a number.
    if (takesValue && i + 1 >= arguments.size()) {
      error = argument + " needs a value";
      return std::nullopt;
    }
    if (argument == "--demo") {
      options.demo = true;
    } else if (argument == "--editor-png") {
      options.editorImage = arguments[++i];
    } else if (argument == "--scale") {
      double scale = 0.0;
      // ParseNumber comes first in the condition, so i has already moved to the value when the
      // message below quotes arguments[i].
      if (!ParseNumber(arguments[++i], scale) || scale < 0.75 || scale > 2.0) {
        error = "--scale expects a window scale from 0.75 to 2, not \"" + arguments[i] + "\"";
        return std::nullopt;
      }
      options.editorScale = static_cast<float>(scale);
      hasScale = true;
    } else if (argument == "--set") {
      const std::string& setting = arguments[++i];
      // The first equals sign splits the setting, so a value may contain more of them: "A=b=c"
      // gives title "A" and value "b=c". An empty title is refused here, while an empty value is
      // passed on.
      const auto equals = setting.find('=');
      if (equals == std::string::npos || equals == 0) {
        error = "--set expects \"Title=Value\", not \"" + setting + "\"";
        return std::nullopt;
      }
      options.settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    } else if (argument == "--rate") {
      double rate = 0.0;
      if (!ParseNumber(arguments[++i], rate) || rate < 1000.0 || rate > 768000.0) {
        error = "--rate expects a sample rate from 1000 to 768000 Hz, not \"" + arguments[i] + "\"";
        return std::nullopt;
      }
      options.sampleRateHz = rate;
    } else if (argument == "--block") {
      double block = 0.0;
      // The number is read as a double and then tested for wholeness, so "512.0" and "5e2" pass
      // and "512.5" does not. The range check keeps the later cast to int exact.
      if (!ParseNumber(arguments[++i], block) || block != std::floor(block) || block < 1 || block > 8192) {
        error = "--block expects a whole number from 1 to 8192, not \"" + arguments[i] + "\"";
        return std::nullopt;
      }
      options.blockSize = static_cast<int>(block);
    } else if (argument == "--tail") {
      // Parsed straight into the result; a refused value does no harm there because the function
      // then returns empty.
      if (!ParseNumber(arguments[++i], options.maxTailSeconds) || options.maxTailSeconds < 0 ||
          options.maxTailSeconds > 3600) {
        error = "--tail expects seconds from 0 to 3600, not \"" + arguments[i] + "\"";
        return std::nullopt;
      }
    } else if (argument.starts_with("--")) {
      error = "unknown option " + argument;
      return std::nullopt;
    } else {
      // Only a double dash marks an option, so an argument such as "-x" counts as a file name.
      positional.push_back(argument);
    }
  }
  if (!options.editorImage.empty()) {
    if (!positional.empty() || options.demo || !options.settings.empty()) {
      error = "--editor-png takes no other files or settings";
      return std::nullopt;
    }
    return options;
  }
  // The flag is needed because a scale of 1 is both the default and a valid argument, so
  // editorScale cannot tell whether --scale was given.
  if (hasScale) {
    error = "--scale goes with --editor-png";
    return std::nullopt;
  }
  if (options.demo) {
    // No plug-in is loaded for the demo, so settings are refused, but --rate still applies: main
    // generates the signal at that rate.
    if (positional.size() != 1 || !options.settings.empty()) {
      error = "--demo takes exactly one output file";
      return std::nullopt;
    }
    options.output = positional[0];
    return options;
  }
  // Order decides the meaning: bundle, input, output. Whether the setting titles and values exist
  // is only found out in Render, once the plug-in is loaded.
  if (positional.size() != 3) {
    error = "expected a bundle, an input file and an output file";
    return std::nullopt;
  }
  options.bundle = positional[0];
  options.input = positional[1];
  options.output = positional[2];
  return options;
}

} // namespace qmrender
