// UTF-8 checks and the conversions between UTF-8 texts and file-system paths.
#include "Utf8.h"

#include <cstdint>
#include <stdexcept>

namespace {

// One step measures the well-formed sequence at the front of a text, giving 0 when there is none,
// and the check and both conversions are loops or guards built on it. The check, and with it the
// conversion to a path, refuses the whole text at the first 0. The conversion from a path replaces
// a single byte and carries on.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is malformed
// (overlong forms, surrogates and code points above U+10FFFF included).
size_t SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return uint8_t(text[i]); };
  const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  // Read without a size check, so the text must not be empty; both callers loop only while
  // something is left.
  const uint8_t lead = byte(0);
  if (lead < 0x80)
    return 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2))
      return 0;
    // Rules out overlong forms after E0 and surrogates after ED: ED A0 80 would be U+D800, so it
    // gives 0.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F))
      return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3))
      return 0;
    if ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
      return 0;
    return 4;
  }
  return 0;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = SequenceLength(text);
    if (length == 0)
      return false;
    text.remove_prefix(length);
  }
  return true;
}

std::filesystem::path PathFromUtf8(std::string_view text) {
  if (!IsValidUtf8(text))
    throw std::invalid_argument("the name is not valid UTF-8");
  const std::u8string utf8(text.begin(), text.end());
  return std::filesystem::path(utf8);
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string raw = path.u8string();
  std::string_view text(reinterpret_cast<const char*>(raw.data()), raw.size());
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    const size_t length = SequenceLength(text);
    if (length == 0) {
      result += kReplacement;
      // Dropping one byte lets decoding resume at the next: a cut-off E2 82 followed by A becomes
      // two replacement characters and then A.
      text.remove_prefix(1);
    } else {
      result += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return result;
}
