// The preset text (header, name and base64 state lines): writing it, and reading it from a stream or a file.
#pragma once

#include "PresetRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <span>
#include <string>
#include <string_view>

// Preset files are a few hundred bytes; anything far larger is not one of ours and is never read whole.
inline constexpr std::size_t kMaxPresetFileBytes = 1 << 20;

// The name as a preset text stores it: CR and LF become spaces, so the name stays on its line.
std::string StoredPresetName(std::string_view name);

// The exact text a preset is stored as.
std::string MakePresetText(const PresetFileFormat& format, std::string_view name, std::span<const uint8_t> state);

// Reads one preset text; a UTF-8 byte-order mark before the header, as some editors save one, is
// skipped. `label` names the source in the error text. A wrong first line leaves
// `record` untouched; otherwise the record is rebuilt from the text's name and state lines.
bool ParsePresetText(const PresetFileFormat& format, std::istream& in, PresetRecord& record, std::string& error,
                     std::string_view label);

// Reads a preset file: only a regular file of at most kMaxPresetFileBytes is read, so a FIFO or a
// huge file in the folder can neither block nor exhaust the caller. An empty stored name becomes
// the file's stem; on success the record's path is `path`.
bool ReadPresetFile(const PresetFileFormat& format, const std::filesystem::path& path, PresetRecord& record,
                    std::string& error);
