// The update check's two files: read whole when small, replaced atomically; shared by several instances without locks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace pelloquine::updates {

inline constexpr std::size_t kMaxSmallFileBytes = 65536;

// The whole content of a regular file (links followed) of at most kMaxSmallFileBytes, else nothing.
// Never blocks on a FIFO or a device and never reads more than the limit plus one byte.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) noexcept;

// Writes a temporary file beside `path` (its name followed by ".tmp-" and a random number), syncs it
// and renames it over the target, so readers see either the old content or the whole new one. Creates
// missing parent folders. False on any failure, leaving no temporary file behind.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content) noexcept;

} // namespace pelloquine::updates
