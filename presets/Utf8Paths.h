// The conversions between UTF-8 texts and file-system paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Throws std::invalid_argument when the text is not valid UTF-8, so that no malformed name
// ever reaches the file system.
std::filesystem::path PathFromUtf8(std::string_view text);

// For messages and names: bytes of the path that are not valid UTF-8 become U+FFFD, so a
// file with a malformed name can still be listed and named, and never breaks what shows it.
std::string Utf8FromPath(const std::filesystem::path& path);
