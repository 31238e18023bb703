// Conversions between UTF-8 and the UTF-16 texts of the VST3 interface.
#pragma once

#include "vst3/interfaces/Base.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vst3host {

std::u16string ToUtf16(std::string_view utf8);
// Reads up to maxUnits code units or the first terminator; unpaired surrogates become U+FFFD.
std::string ToUtf8(const Steinberg::char16* text, std::size_t maxUnits);
// Copies with truncation and always terminates; capacity counts code units, terminator included.
void CopyUtf16(std::string_view utf8, Steinberg::char16* out, std::size_t capacity);

} // namespace vst3host
