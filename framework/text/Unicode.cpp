// UTF-8 and UTF-16 texts from any source: validation, repair, cutting and conversion under one rule.
#include "Unicode.h"

#include <algorithm>

namespace iplug {

namespace {

// Converts, checks and cuts text by reading one character at a time. DecodeOne is the single judge
// of UTF-8: the functions that read it loop over its result and drop `length` bytes per round, so
// validation, repair, cutting and conversion agree on where a character ends. DecodeOneUtf16 plays
// that part for UTF-16, and AppendUtf8 and AppendUtf16 write the code points back out. Nothing is
// shared between calls, and malformed input gives replacement characters instead of an error.
bool IsSurrogate(char32_t value) { return value >= 0xD800 && value <= 0xDFFF; }

// One character at the start of a UTF-8 text: a well-formed sequence, or a maximal ill-formed
// subpart standing for U+FFFD.
struct Sequence {
  // At least 1 even for malformed input, so a loop that removes this many bytes makes progress.
  std::size_t length;
  char32_t codePoint;
  bool wellFormed;
};

// `bytes` is not empty. The ranges of the second byte are those of Unicode's table of well-formed
// sequences.
Sequence DecodeOne(std::string_view bytes) {
  // char may be signed; without the cast a byte such as 0xE2 could compare as negative and miss
  // the range tests.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead, true};
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;  // overlong below
    if (lead == 0xED) high = 0x9F; // surrogates above
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;  // overlong below
    if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF above
  } else {
    // A stray continuation byte, 0xC0, 0xC1 or anything from 0xF5 up cannot start a sequence and
    // is replaced alone.
    return {1, kReplacementChar, false};
  }
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 82 AC
  // starts with 0x2, becomes 0x82, then 0x20AC.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // The offending byte is not consumed: E2 82 41 yields one U+FFFD of length 2, then "A". ED A0
    // 80 fails at its second byte, so it gives three replacements of length 1.
    if (i >= bytes.size() || byte(i) < (i == 1 ? low : 0x80) || byte(i) > (i == 1 ? high : 0xBF))
      return {i, kReplacementChar, false};
    value = (value << 6) | (byte(i) & 0x3F);
  }
  return {length, value, true};
}

// Reads one character of UTF-16 at units[i] and advances i past it; an unpaired surrogate is U+FFFD.
char32_t DecodeOneUtf16(std::u16string_view units, std::size_t& i) {
  const char32_t unit = units[i++];
  if (!IsSurrogate(unit)) return unit;
  // The second unit is consumed only when it is a low surrogate; otherwise it is read next as a
  // character of its own. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
  if (unit <= 0xDBFF && i < units.size() && units[i] >= 0xDC00 && units[i] <= 0xDFFF)
    return 0x10000 + ((unit - 0xD800) << 10) + (units[i++] - 0xDC00);
  return kReplacementChar;
}

// Expects a code point that is neither a surrogate nor above U+10FFFF, which DecodeOne guarantees;
// there is no check here. U+1F600 becomes D83D DE00.
void AppendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint >= 0x10000) {
    out.push_back(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(codePoint));
  }
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Sequence sequence = DecodeOne(bytes);
    if (!sequence.wellFormed) return false;
    bytes.remove_prefix(sequence.length);
  }
  return true;
}

std::string SanitizeUtf8(std::string_view bytes) {
  std::string out;
  // Only a first guess: a single bad byte grows to the three bytes of U+FFFD.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Sequence sequence = DecodeOne(bytes);
    if (sequence.wellFormed)
      out.append(bytes.substr(0, sequence.length));
    else
      AppendUtf8(out, kReplacementChar);
    bytes.remove_prefix(sequence.length);
  }
  return out;
}

std::string SanitizeUtf8(const char* text) { return text ? SanitizeUtf8(std::string_view(text)) : std::string(); }

// The result points into `text` and is valid only as long as its storage. With maxBytes 4,
// characters of 1, 2 and 3 bytes keep the first two, 3 bytes in all.
std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t length = DecodeOne(text.substr(end)).length;
    if (end + length > maxBytes) break;
    end += length;
  }
  return text.substr(0, end);
}

void TruncateUtf8(std::string& text, std::size_t maxBytes) {
  // A text that already fits is left as it is, malformed bytes included; this cuts but does not
  // repair.
  if (text.size() > maxBytes) text.resize(CutUtf8(text, maxBytes).size());
}

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Sequence sequence = DecodeOne(bytes);
    out.push_back(sequence.codePoint);
    bytes.remove_prefix(sequence.length);
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (const char32_t codePoint : codePoints) AppendUtf8(out, codePoint);
  return out;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  // Replacing first lets the branches below assume an encodable value of at most 21 bits, so the
  // four-byte form is the longest needed.
  if (IsSurrogate(codePoint) || codePoint > 0x10FFFF) codePoint = kReplacementChar;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::u16string Utf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  // Enough for any input: a character of one to three bytes gives one unit, and a four-byte one
  // gives two.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Sequence sequence = DecodeOne(bytes);
    AppendUtf16(out, sequence.codePoint);
    bytes.remove_prefix(sequence.length);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) AppendUtf8(out, DecodeOneUtf16(units, i));
  return out;
}

std::string Utf16ToUtf8(const char16_t* units, std::size_t maxUnits) {
  if (!units) return {};
  // The bound is tested before the unit is read, so a full buffer without a terminator is not
  // overrun.
  std::size_t length = 0;
  while (length < maxUnits && units[length] != 0) ++length;
  return Utf16ToUtf8(std::u16string_view(units, length));
}

void CopyUtf8ToUtf16(std::string_view bytes, char16_t* out, std::size_t capacity) {
  if (!out || capacity == 0) return;
  const std::u16string units = Utf8ToUtf16(bytes);
  // The zero-capacity return above keeps this subtraction from wrapping. For units 0061 D83D DE00
  // 0062 and capacity 3, count starts at 2, ends on the high surrogate and drops to 1.
  std::size_t count = std::min(units.size(), capacity - 1);
  // A high surrogate as the last unit would lose its partner to the terminator.
  if (count > 0 && count < units.size() && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) --count;
  std::copy_n(units.begin(), count, out);
  out[count] = 0;
}

} // namespace iplug
