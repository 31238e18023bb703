// The user preset folder: listing, file naming, and writing and removing preset files safely.
#include "UserPresetStore.h"

#include "PlatformFiles.h"
#include "PresetText.h"
#include "Unicode.h"
#include "Utf8Paths.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPresetsFolder = "Presets";
constexpr std::string_view kFallbackName = "Preset";
constexpr std::string_view kPartialSuffix = ".partial";
// Leaves room for what is added later: a '-' for device names, "-999", the 10-byte extension and
// the 25-byte partial suffix bring the longest temporary name to 120 bytes.
constexpr size_t kMaxStemBytes = 80;
constexpr int kMaxCollisionSuffix = 999;

// Takes an unsigned byte, because a signed char would make every byte of a multi-byte UTF-8
// character negative and so count as a control byte.
bool IsReservedCharacter(uint8_t byte) {
  constexpr std::string_view kReserved = "/\\:*?\"<>|";
  return byte < 0x20 || kReserved.find(char(byte)) != std::string_view::npos;
}

// Device names that Windows will not open as files, whatever the extension.
bool IsReservedDeviceName(std::string_view name) {
  // Only the part before the first dot counts, in any letter case: "con.old" is tested as "CON". A
  // name without a dot is taken whole.
  std::string base(name.substr(0, name.find('.')));
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // Matches COM1 to COM9 and LPT1 to LPT9; "COM0" and "COM10" are ordinary names.
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' && base[3] <= '9';
}

// Unique to one writer, and never ending in the preset extension, so an unfinished file is never listed.
std::string PartialSuffix(uint64_t randomValue) {
  // 16 hex digits and the terminating zero.
  std::array<char, 17> hex{};
  std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(randomValue));
  std::string suffix = ".";
  suffix.append(hex.data()).append(kPartialSuffix);
  return suffix;
}

} // namespace

fs::path UserPresetFolder() {
  const fs::path dataFolder = iplug::AppSupportPath();
  if (dataFolder.empty())
    throw std::runtime_error("no folder for user data: neither XDG_DATA_HOME nor HOME is an absolute path");
  return dataFolder / PathFromUtf8(kPresetFileFormat.folder) / PathFromUtf8(kPresetsFolder);
}

bool PathExists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A status that cannot be read counts as "does not exist", and so does a link whose target is
  // gone.
  return !error && fs::exists(status);
}

std::vector<fs::path> ListFilesWithExtension(const fs::path& folder, std::string_view extension) {
  std::vector<fs::path> files;
  const fs::path wanted = PathFromUtf8(extension);
  std::error_code error;
  if (!fs::is_directory(fs::status(folder, error)) || error) return files;
  fs::directory_iterator entry(folder, error);
  if (error) return files;
  for (; entry != fs::directory_iterator(); entry.increment(error)) {
    if (error) throw fs::filesystem_error("directory_iterator::operator++", error);
    std::error_code statusError;
    // An entry whose status cannot be read is skipped without ending the listing. The status
    // follows links, so a link to a regular file is listed.
    if (!fs::is_regular_file(entry->status(statusError)) || statusError) continue;
    // Compared exactly, so a different letter case does not match. A file named just ".qmdpreset"
    // has no extension in this sense and is left out.
    if (entry->path().extension().native() == wanted.native()) files.push_back(entry->path());
  }
  // A failed increment turns the iterator into the end iterator, so the loop simply stops; without
  // this check a broken listing would pass for a complete one.
  if (error) throw fs::filesystem_error("directory_iterator::operator++", error);
  return files;
}

std::vector<PresetRecord> ScanUserPresets(const PresetFileFormat& format, const fs::path& folder) {
  std::vector<PresetRecord> presets;
  for (const fs::path& file : ListFilesWithExtension(folder, format.extension)) {
    try {
      PresetRecord record;
      std::string ignoredError;
      if (ReadPresetFile(format, file, record, ignoredError)) presets.push_back(std::move(record));
    } catch (const std::exception&) {
      // One file that cannot be read hides only itself.
    }
  }
  // Orders by byte value, so "Zeta" comes before "alpha"; presets with equal names come in no
  // particular order.
  std::sort(presets.begin(), presets.end(),
            [](const PresetRecord& a, const PresetRecord& b) { return a.name < b.name; });
  return presets;
}

std::vector<PresetRecord> ListUserPresets() {
  try {
    // Besides a missing data folder, this also catches a listing that breaks off midway; no
    // partial list is returned then.
    return ScanUserPresets(kPresetFileFormat, UserPresetFolder());
  } catch (const std::exception&) {
    return {};
  }
}

std::string MakePresetFileStem(std::string_view name, std::string_view fallback) {
  std::string stem(name);
  for (char& c : stem)
    if (IsReservedCharacter(uint8_t(c))) c = '-';

  // Cut before trimming, so that a blank or dot left at the end by the cut is trimmed as well.
  iplug::TruncateUtf8(stem, kMaxStemBytes);

  const size_t first = stem.find_first_not_of(" .");
  if (first == std::string::npos)
    stem = fallback;
  else
    stem = stem.substr(first, stem.find_last_not_of(" .") - first + 1);

  // Tested last, because trimming can uncover a device name: " nul" becomes "nul" and then "nul-".
  if (IsReservedDeviceName(stem)) stem += '-';
  return stem;
}

fs::path MakePresetFilePath(const fs::path& folder, std::string_view name, std::string_view extension,
                            std::string_view fallback) {
  return folder / PathFromUtf8(MakePresetFileStem(name, fallback) + std::string(extension));
}

fs::path ChoosePresetFilePath(const PresetFileFormat& format, const fs::path& folder, std::string_view name) {
  const std::string stem = MakePresetFileStem(name, kFallbackName);
  // Compared as the file stores it: a name holding a line break must find its own file again.
  const std::string storedName = StoredPresetName(name);
  // Different names can share a stem. Saving "A/B" while the file A-B holds the preset "A-B" moves
  // on to A-B-1, and saving "A/B" again finds that file and reuses it. A file that cannot be read
  // as a preset counts as taken, so it is not overwritten.
  for (int suffix = 0; suffix <= kMaxCollisionSuffix; ++suffix) {
    const std::string candidateStem = suffix == 0 ? stem : stem + "-" + std::to_string(suffix);
    const fs::path candidate = folder / PathFromUtf8(candidateStem + std::string(format.extension));
    if (!PathExists(candidate)) return candidate;
    PresetRecord record;
    std::string ignoredError;
    if (ReadPresetFile(format, candidate, record, ignoredError) && record.name == storedName) return candidate;
  }
  throw std::runtime_error("no free file name for the preset \"" + std::string(name) + "\"");
}

bool WriteFileViaPartial(const fs::path& target, std::string_view contents, std::string& error) {
  if (iplug::WriteFileAtomically(target, contents, PartialSuffix)) return true;
  error = "could not write " + Utf8FromPath(target);
  return false;
}

bool WritePresetFile(const PresetFileFormat& format, const fs::path& folder, std::string_view name,
                     std::span<const uint8_t> state, std::string& error) {
  const std::string text = MakePresetText(format, name, state);
  // Failure has two forms here: a failed write returns false with `error` set, while a name that
  // is not UTF-8 or has no free file name throws from ChoosePresetFilePath.
  return WriteFileViaPartial(ChoosePresetFilePath(format, folder, name), text, error);
}

bool RemoveFile(const fs::path& path, std::string& error) {
  std::error_code removeError;
  // Removing a file that is not there gives false without an error code, so it is reported as a
  // failure too.
  if (fs::remove(path, removeError) && !removeError) return true;
  error = "could not delete " + Utf8FromPath(path.filename());
  return false;
}
