// Conversion between the UTF-8 texts of the framework and the UTF-16 texts of the VST3 interface.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace iplug::vst3 {

// Unpaired surrogates become U+FFFD. Stops at the first zero unit or after maxUnits units.
std::string Utf16ToUtf8(const char16_t* text, size_t maxUnits);

// Writes at most capacity - 1 units and a terminator; never splits a surrogate pair.
// Invalid UTF-8 sequences become U+FFFD.
void Utf8ToUtf16(std::string_view text, char16_t* out, size_t capacity);

} // namespace iplug::vst3
