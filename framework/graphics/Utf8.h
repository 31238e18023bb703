// UTF-8 helpers: making any byte string valid before it reaches cairo, and walking code points.
#pragma once

#include <string>
#include <string_view>

namespace iplug::igraphics {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Valid UTF-8 for any input: cut at the first zero byte, each maximal invalid subpart replaced by
// U+FFFD. A null pointer gives "".
std::string SanitizeUtf8(const char* str);
std::string SanitizeUtf8(std::string_view bytes);

// Code points of a string already made valid by SanitizeUtf8.
std::u32string DecodeUtf8(std::string_view valid);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

} // namespace iplug::igraphics
