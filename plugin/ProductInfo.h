// Names, version and identifier codes of the product, shared by the configuration and the factory.
#pragma once

#include <cstdint>

namespace product {

inline constexpr const char* kPluginName = "Quellmoor-delay";
// The editor's title without track information, and the logo's text when its image is missing.
inline constexpr const char* kTitleText = "QUELLMOOR-DELAY";
inline constexpr const char* kMakerName = "Pelloquine";
inline constexpr const char* kMakerUrl = "https://pelloquine.audio";
inline constexpr int kVersion = 0x10201; // 1.2.1
inline constexpr const char* kVersionText = "1.2.1";
inline constexpr uint32_t kUniqueCode = 0x5071516D; // 'PqQm'
inline constexpr uint32_t kMakerCode = 0x506C716E;  // 'Plqn'
// The four words of the effect's class identifier: two of ours, then the maker and product codes.
inline constexpr uint32_t kClassIdWords[4] = {0xF2AEE70D, 0x00DE4F4E, kMakerCode, kUniqueCode};

} // namespace product
