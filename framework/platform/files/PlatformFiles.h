// The platform's file services: reading small files safely, replacing files atomically, the user data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace iplug {

// The whole content of a regular file (links followed) of at most maxBytes, else nothing: missing,
// unreadable, larger, or not a regular file. A FIFO or a device is refused without blocking, even when
// it replaced a regular file just before the open. Never reads more than maxBytes + 1 bytes.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) noexcept;

// Names a writer's temporary file: the text appended to the target's path, made from a random value.
using TemporarySuffix = std::string (*)(std::uint64_t randomValue);

// Replaces `target` so that readers see either the old content or the whole new one: creates missing
// parent folders, writes a temporary file beside the target that only this call can have created,
// syncs it to disk and renames it over the target. False on any failure, with the target untouched
// and the temporary file removed.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                         TemporarySuffix temporarySuffix) noexcept;

// The per-user data folder: $XDG_DATA_HOME, else $HOME/.local/share, each only when it is an absolute
// path (a relative one would land in the host's working directory); empty when neither is. The folder
// need not exist.
std::filesystem::path AppSupportPath();

} // namespace iplug
