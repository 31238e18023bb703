// The conversions between UTF-8 texts and file-system paths.
#include "Utf8Paths.h"

#include "Unicode.h"

#include <stdexcept>

std::filesystem::path PathFromUtf8(std::string_view text) {
  if (!iplug::IsValidUtf8(text)) throw std::invalid_argument("the name is not valid UTF-8");
  // The char8_t string tells the path that the bytes are UTF-8; plain chars would be read in the
  // platform's own narrow encoding.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// Not reversible for malformed names: the replaced bytes are lost, so keep the path itself for
// opening the file.
std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string raw = path.u8string();
  return iplug::SanitizeUtf8(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
}
