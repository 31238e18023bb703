// Locale-independent number formatting and parsing: Linux hosts often switch the process locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace iplug {

// Like printf("%.*f") (or "%+.*f" with forceSign) in the C locale, whatever the process locale is.
std::string FormatFixed(double value, int decimals, bool forceSign = false);

// Like printf("%d").
std::string FormatInt(long long value);

// The leading decimal number of a text: optional blanks, optional sign, digits with an optional
// fraction and exponent. Anything after it is ignored; no number gives nothing.
std::optional<double> ParseLeadingNumber(std::string_view text);

} // namespace iplug
