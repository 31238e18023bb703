// Standard-alphabet base64 with padding (RFC 4648).
#include "Base64.h"

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';

// Gives 0 to 63, or -1 for anything else. The pad character is -1 too, so padding before the end
// of the text fails.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

} // namespace

std::string EncodeBase64(std::span<const uint8_t> bytes) {
  std::string text;
  // Rounds up to whole groups: 4 bytes need 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // Missing bytes count as zero: the single byte 0x4D gives 0x4D0000, sextets 19 and 16, and the
    // text "TQ==".
    const uint32_t group = uint32_t(bytes[i]) << 16 | (left > 1 ? uint32_t(bytes[i + 1]) << 8 : 0u) |
                           (left > 2 ? uint32_t(bytes[i + 2]) : 0u);
    text += kAlphabet[group >> 18 & 0x3F];
    text += kAlphabet[group >> 12 & 0x3F];
    text += left > 1 ? kAlphabet[group >> 6 & 0x3F] : kPad;
    text += left > 2 ? kAlphabet[group & 0x3F] : kPad;
  }
  return text;
}

bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  if (text.size() % 4 != 0) return false;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool lastGroup = i + 4 == text.size();
    int padding = 0;
    // A pad in third place counts only if the fourth is one too; otherwise SextetOf rejects it.
    if (lastGroup && text[i + 3] == kPad) padding = text[i + 2] == kPad ? 2 : 1;

    uint32_t group = 0;
    for (int k = 0; k < 4; ++k) {
      int sextet = 0;
      if (k < 4 - padding) {
        sextet = SextetOf(text[i + k]);
        if (sextet < 0) return false;
      }
      // Padded places shift in zeros, so the bytes sit at the same positions in every group;
      // "TQ==" gives 0x4D0000, of which only the top byte is kept.
      group = group << 6 | uint32_t(sextet);
    }
    out.push_back(uint8_t(group >> 16));
    if (padding < 2) out.push_back(uint8_t(group >> 8));
    if (padding < 1) out.push_back(uint8_t(group));
  }
  return true;
}
