// UTF-8 / UTF-16 conversion that tolerates any input bytes.
#include "Utf16.h"

namespace iplug::vst3 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks one to four bytes by the size of cp: the lead byte holds the top bits, each later byte six
// more. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one code point at text[i], advancing i; a malformed sequence yields U+FFFD for its first byte.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  // The lead byte is consumed before any check, so each early return has moved on by exactly one
  // byte and the caller's loop cannot stall.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80)
    return lead;
  // Counts the continuation bytes after the lead, not the whole sequence.
  int length = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  // The text ends inside the sequence; i already stands past the lead.
  if (i + length > text.size())
    return kReplacement;
  for (int k = 0; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80)
      return kReplacement;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the Unicode range. C0 AF would decode to
  // 0x2F, below the two-byte minimum of 0x80.
  static constexpr char32_t kMinForLength[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return kReplacement;
  // The continuation bytes are skipped only once the whole sequence has proved valid.
  i += length;
  return cp;
}

} // namespace

std::string Utf16ToUtf8(const char16_t* text, size_t maxUnits) {
  std::string out;
  if (!text)
    return out;
  // The limit is tested before the unit is read, so a full field without a terminator is not
  // overrun.
  for (size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < maxUnits && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

void Utf8ToUtf16(std::string_view text, char16_t* out, size_t capacity) {
  if (!out || capacity == 0)
    return;
  size_t written = 0;
  for (size_t i = 0; i < text.size() && text[i] != '\0';) {
    const char32_t cp = DecodeUtf8(text, i);
    if (cp >= 0x10000) {
      // With capacity 4 and two units written, a pair would need 2 + 2 > 3, so the text ends
      // there. Stopping, rather than skipping, keeps the output a prefix of the input.
      if (written + 2 > capacity - 1)
        break;
      out[written++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      if (written + 1 > capacity - 1)
        break;
      out[written++] = static_cast<char16_t>(cp);
    }
  }
  // The checks above keep written at capacity - 1 or less, so this slot exists.
  out[written] = 0;
}

} // namespace iplug::vst3
