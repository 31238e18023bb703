// The update check's two files, on the platform's file services.
#include "SmallFiles.h"

#include "PlatformFiles.h"

#include <cstdint>

namespace pelloquine::updates {

namespace {

std::string TemporarySuffix(std::uint64_t randomValue) {
  return ".tmp-" + std::to_string(static_cast<std::uint32_t>(randomValue));
}

} // namespace

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) noexcept {
  return iplug::ReadSmallFile(path, kMaxSmallFileBytes);
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content) noexcept {
  return iplug::WriteFileAtomically(path, content, TemporarySuffix);
}

} // namespace pelloquine::updates
