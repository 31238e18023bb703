// The renderer's command line.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qmrender {

struct RenderOptions {
  bool help = false;       // --help: print the usage only
  bool demo = false;       // --demo OUT: write the dry demo signal only
  std::string editorImage; // --editor-png OUT: draw the editor instead of rendering audio
  float editorScale = 1.f; // --scale S with --editor-png
  std::string bundle;
  std::string input;
  std::string output;
  std::vector<std::pair<std::string, std::string>> settings; // parameter title, value text
  std::optional<double> sampleRateHz;                        // default: the input file's rate
  int blockSize = 512;
  double maxTailSeconds = 30.0;
};

extern const char* const kUsage;

// Empty with a reason in error for a malformed command line.
std::optional<RenderOptions> ParseRenderOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace qmrender
