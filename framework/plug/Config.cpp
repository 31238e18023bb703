// Parsing of the channel configuration text.
#include "Config.h"

#include <sstream>
#include <string>

namespace iplug {

std::vector<ChannelIO> ParseChannelIO(const char* channelIOStr) {
  std::vector<ChannelIO> configs;
  std::istringstream words(channelIOStr ? channelIOStr : "");
  std::string word;
  while (words >> word) {
    const size_t dash = word.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 >= word.size()) continue;
    const std::string in = word.substr(0, dash), out = word.substr(dash + 1);
    if (in.find_first_not_of("0123456789") != std::string::npos ||
        out.find_first_not_of("0123456789") != std::string::npos || in.size() > 3 || out.size() > 3)
      continue;
    configs.push_back({std::stoi(in), std::stoi(out)});
  }
  return configs;
}

} // namespace iplug
