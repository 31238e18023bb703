// The configuration record a plug-in hands to the framework base when it is constructed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace iplug {

enum class EPlugType { kEffect, kInstrument };

struct Config {
  int nParams = 0;
  int nPresets = 1;
  const char* channelIOStr = "2-2"; // blank-separated "inputs-outputs" pairs
  const char* pluginName = "";
  const char* productName = "";
  const char* mfrName = "";
  int vendorVersion = 0; // major in bits 16 and up, minor in bits 8 to 15, patch in bits 0 to 7
  const char* vendorVersionText = "";
  uint32_t uniqueID = 0;
  uint32_t mfrID = 0;
  int latency = 0;
  bool plugDoesMidiIn = false;
  bool plugDoesMidiOut = false;
  bool plugDoesMPE = false;
  bool plugDoesChunks = false;
  EPlugType plugType = EPlugType::kEffect;
  bool plugHasUI = false;
  int plugWidth = 0;
  int plugHeight = 0;
  int plugMinWidth = 0;
  int plugMaxWidth = 0;
  int plugMinHeight = 0;
  int plugMaxHeight = 0;
  bool plugHostResize = false;
  const char* bundleID = "";
  const char* appGroupID = "";
};

// One accepted pair of channel counts of the main input and output buses.
struct ChannelIO {
  int inputs = 0;
  int outputs = 0;
  bool operator==(const ChannelIO&) const = default;
};

// Parses "1-1 1-2 2-2"; malformed pairs are skipped.
std::vector<ChannelIO> ParseChannelIO(const char* channelIOStr);

} // namespace iplug
