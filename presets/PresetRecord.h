// One preset as it travels through the system, and the fixed texts of the preset file format.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct PresetFileFormat {
  std::string_view extension;
  std::string_view header;  // first line of every preset text
  std::string_view folder;  // sub-folder of the per-user data folder
  std::string_view product; // product word of the "not a preset" message
};

inline constexpr PresetFileFormat kPresetFileFormat{".qmdpreset", "Quellmoor-delay preset 1", "Quellmoor-delay",
                                                    "Quellmoor-delay"};

struct PresetRecord {
  std::string name;           // UTF-8
  std::vector<uint8_t> state; // the state chunk
  std::filesystem::path path; // empty for factory presets

  PresetRecord() = default;
  PresetRecord(const PresetRecord&) = default;
  PresetRecord& operator=(const PresetRecord&) = default;
  // Moving leaves the source empty, which the standard containers do not promise.
  PresetRecord(PresetRecord&& other) noexcept { *this = std::move(other); }
  PresetRecord& operator=(PresetRecord&& other) noexcept {
    if (this != &other) {
      name = std::move(other.name);
      state = std::move(other.state);
      path = std::move(other.path);
      other.Clear();
    }
    return *this;
  }

  void Clear() noexcept {
    name.clear();
    state.clear();
    path.clear();
  }
};
