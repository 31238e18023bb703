// Conversions between UTF-8 and the UTF-16 texts of the VST3 interface.
#include "Utf16.h"

#include <algorithm>

namespace vst3host {
namespace {

// Converts text between UTF-8 bytes and UTF-16 code units, with this character standing in for
// broken sequences, so that conversion carries on instead of failing. ToUtf16 calls DecodeUtf8,
// which moves the index itself, and CopyUtf16 cuts that result to fit a fixed buffer. ToUtf8 goes
// the other way, joining surrogate pairs before AppendUtf8 writes the bytes.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9, for example, becomes C3 A9: the top bits 3 go into the lead byte, the low six bits
    // 0x29 into the next.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one code point at text[i] and advances i; malformed input gives U+FFFD for one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // The lead byte's high bits give the sequence length; a stray continuation byte (10xxxxxx)
  // matches none and gives 0.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is decoded afresh: C3 41
      // gives U+FFFD and then "A".
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  i += length;
  return c;
}

} // namespace

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = DecodeUtf8(utf8, i);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // U+1F600 less 0x10000 is 0xF600, which splits into 0x3D and 0x200 and gives D83D DE00.
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      // Four bytes can carry values up to 0x1FFFFF, beyond the last code point.
      out += static_cast<char16_t>(c > 0x10FFFF ? kReplacement : c);
    }
  }
  return out;
}

std::string ToUtf8(const Steinberg::char16* text, std::size_t maxUnits) {
  std::string out;
  for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

void CopyUtf16(std::string_view utf8, Steinberg::char16* out, std::size_t capacity) {
  // There is no room even for the terminator, so the buffer stays untouched.
  if (capacity == 0) return;
  const std::u16string text = ToUtf16(utf8);
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::copy_n(text.begin(), count, out);
  out[count] = 0;
}

} // namespace vst3host
