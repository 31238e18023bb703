// Locale-independent number formatting and parsing built on <charconv>.
#include "NumberFormat.h"

#include <charconv>
#include <cmath>

namespace iplug {

std::string FormatFixed(double value, int decimals, bool forceSign) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? (forceSign ? "+inf" : "inf") : "-inf";
  char buffer[400]; // the longest double in fixed notation has 309 integer digits
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
  std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
  if (forceSign && !text.empty() && text[0] != '-') text.insert(text.begin(), '+');
  return text;
}

std::string FormatInt(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::optional<double> ParseLeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  const size_t start = i;
  auto skipDigits = [&] {
    const size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  size_t digits = skipDigits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    digits += skipDigits();
  }
  if (digits == 0) return std::nullopt;
  // An exponent counts only when digits follow it ("5e" is the number 5 and a unit "e").
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      i = j;
      skipDigits();
    }
  }

  double value = 0.0;
  const auto result = std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow or underflow; only a negative exponent can underflow.
    const bool underflow = text.substr(start, i - start).find("e-") != std::string_view::npos ||
                           text.substr(start, i - start).find("E-") != std::string_view::npos;
    value = underflow ? 0.0 : HUGE_VAL;
  } else if (result.ec != std::errc())
    return std::nullopt;
  return negative ? -value : value;
}

} // namespace iplug
