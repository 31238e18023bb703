// The user preset folder: where it is, which files in it are presets, how a name becomes a file
// name, and writing and removing preset files safely.
#pragma once

#include "PresetRecord.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// $XDG_DATA_HOME (else $HOME/.local/share) / "Quellmoor-delay" / "Presets"; never relative.
// Throws std::runtime_error when neither variable holds an absolute path. Need not exist.
std::filesystem::path UserPresetFolder();

// True when the path's status (following links) can be read and names anything at all.
bool PathExists(const std::filesystem::path& path);

// Regular files directly inside `folder` whose extension is exactly `extension`, in the order the
// file system gives them. A folder that is missing or cannot be opened gives an empty list;
// failing to step to the next entry throws std::filesystem::filesystem_error.
std::vector<std::filesystem::path> ListFilesWithExtension(const std::filesystem::path& folder,
                                                          std::string_view extension);

// Every readable preset file of the folder, sorted by name. A file that cannot be read, whatever
// the reason, is left out without hiding the others.
std::vector<PresetRecord> ScanUserPresets(const PresetFileFormat& format, const std::filesystem::path& folder);

// The presets of UserPresetFolder(); empty when the folder cannot be listed at all.
std::vector<PresetRecord> ListUserPresets();

// The file name a preset name maps to, without the extension: reserved characters and control
// bytes become '-', the name is cut to 80 bytes on a UTF-8 boundary, blanks and dots are trimmed
// from both ends (nothing left gives `fallback`), and reserved device names get a '-' appended.
std::string MakePresetFileStem(std::string_view name, std::string_view fallback);

// folder / (MakePresetFileStem + extension). Throws std::invalid_argument for a name that is not UTF-8.
std::filesystem::path MakePresetFilePath(const std::filesystem::path& folder, std::string_view name,
                                         std::string_view extension, std::string_view fallback);

// Where a save of `name` goes: the first of Name, Name-1 ... Name-999 that is free or holds a
// preset stored under exactly this name (as the file stores it, line breaks turned into spaces). Throws
// std::runtime_error when all of them are taken.
std::filesystem::path ChoosePresetFilePath(const PresetFileFormat& format, const std::filesystem::path& folder,
                                           std::string_view name);

// Writes `contents` to a temporary file unique to this call (the target's name, a dot, 16 hex digits
// and ".partial"), syncs it to disk, then renames it over `target`, so the target holds either its
// old or its complete new contents, even after a crash. Creates missing folders. On failure
// the temporary file is gone and `error` is "could not write " + the target path.
bool WriteFileViaPartial(const std::filesystem::path& target, std::string_view contents, std::string& error);

// Writes the preset text of `name` and `state` to the file ChoosePresetFilePath picks.
bool WritePresetFile(const PresetFileFormat& format, const std::filesystem::path& folder, std::string_view name,
                     std::span<const uint8_t> state, std::string& error);

// True when a file was removed; otherwise `error` is "could not delete " + the file name.
bool RemoveFile(const std::filesystem::path& path, std::string& error);
