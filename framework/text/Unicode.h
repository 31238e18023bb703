// UTF-8 and UTF-16 texts from any source: validation, repair, cutting and conversion under one rule.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace iplug {

// The one rule for malformed input, everywhere: each maximal subpart of an ill-formed UTF-8 sequence
// (Unicode's recommended practice, as browsers do it) and each unpaired UTF-16 surrogate counts as one
// character, U+FFFD. Overlong forms, encoded surrogates and values above U+10FFFF are ill-formed.
inline constexpr char32_t kReplacementChar = 0xFFFD;

bool IsValidUtf8(std::string_view bytes);

// Valid UTF-8 for any bytes; zero bytes are kept (they are valid). The C-string form reads up to the
// terminator, and a null pointer gives "".
std::string SanitizeUtf8(std::string_view bytes);
std::string SanitizeUtf8(const char* text);

// The longest prefix of at most maxBytes that ends on a character boundary (a malformed subpart
// counts as one character, so it is never split either); TruncateUtf8 cuts the text itself.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes);
void TruncateUtf8(std::string& text, std::size_t maxBytes);

// Code points; decoding replaces malformed input by the rule above, encoding replaces surrogates and
// values above U+10FFFF by U+FFFD.
std::u32string DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);

std::u16string Utf8ToUtf16(std::string_view bytes);
std::string Utf16ToUtf8(std::u16string_view units);

// The fixed buffers of the VST3 interface. Reading stops at the first zero unit or after maxUnits
// units (a null pointer gives ""); writing stores at most capacity - 1 units and a terminator and
// never splits a surrogate pair.
std::string Utf16ToUtf8(const char16_t* units, std::size_t maxUnits);
void CopyUtf8ToUtf16(std::string_view bytes, char16_t* out, std::size_t capacity);

} // namespace iplug
