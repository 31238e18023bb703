// UTF-8 validation and conversion, following Unicode's "maximal subpart" replacement practice.
#include "Utf8.h"

namespace iplug::igraphics {

namespace {

// Length of the valid sequence at s (1..4), or 0 with `consumed` set to the maximal invalid subpart.
int ValidSequenceLength(std::string_view s, size_t& consumed) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // tests.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) {
    consumed = 1;
    return 1;
  }
  int length = 0;
  // These limits apply to the second byte only. They shut out overlong forms after E0 and F0, and
  // values above U+10FFFF after F4.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F; // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    consumed = 1;
    return 0;
  }
  size_t i = 1;
  for (; i < static_cast<size_t>(length); ++i) {
    if (i >= s.size()) break;
    const unsigned char b = byte(i);
    const unsigned char min = i == 1 ? lo : 0x80, max = i == 1 ? hi : 0xBF;
    if (b < min || b > max) break;
  }
  // The byte that broke the sequence is not counted: E2 82 41 consumes 2 and returns 0, so 41 is
  // read next as "A". At least 1 is always consumed, which keeps the caller's loop moving.
  consumed = i;
  return i == static_cast<size_t>(length) ? length : 0;
}

} // namespace

std::string SanitizeUtf8(std::string_view bytes) {
  if (const size_t zero = bytes.find('\0'); zero != std::string_view::npos)
    bytes = bytes.substr(0, zero);
  std::string out;
  // Only a first estimate, since a replacement character takes three bytes and may stand for a
  // single bad one.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    size_t consumed = 0;
    if (ValidSequenceLength(bytes, consumed) > 0)
      out.append(bytes.substr(0, consumed));
    else
      AppendUtf8(out, kReplacementChar);
    bytes.remove_prefix(consumed);
  }
  return out;
}

std::string SanitizeUtf8(const char* str) { return str ? SanitizeUtf8(std::string_view(str)) : std::string(); }

std::u32string DecodeUtf8(std::string_view valid) {
  std::u32string out;
  out.reserve(valid.size());
  for (size_t i = 0; i < valid.size();) {
    const auto b0 = static_cast<unsigned char>(valid[i]);
    // The lead byte alone decides the length, which holds only for valid input.
    const int length = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? b0 : length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. The size check
    // stops a cut-off sequence from reading past the end.
    for (int k = 1; k < length && i + k < valid.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(valid[i + k]) & 0x3F);
    out.push_back(cp);
    i += length;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // The reverse of the decoding: 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string out;
  for (char32_t cp : codePoints)
    AppendUtf8(out, cp);
  return out;
}

} // namespace iplug::igraphics
