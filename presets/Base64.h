// Standard-alphabet base64 with padding (RFC 4648): the encoding of state bytes in preset texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

std::string EncodeBase64(std::span<const uint8_t> bytes);

// Strict: the length must be a multiple of 4, padding may only end the last group, and any byte
// outside the alphabet (blanks and line breaks included) fails. Bits left over in a padded group
// are ignored. On failure `out` keeps the bytes of the groups decoded before the bad one.
bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);
