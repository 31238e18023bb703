// Accent colour selection.
#include "AccentPalette.h"

#include <algorithm>

namespace {

// Resolves a palette row, or the host track's colour for the last row, into an accent with the
// caller's alpha. One common factor scales all three track components, which keeps their
// proportions until one clamps.
ArgbColor WithAlpha(const RgbColor& c, int alpha) { return {alpha, c.r, c.g, c.b}; }

} // namespace

ArgbColor AccentColorFor(int accentIndex, const std::optional<RgbColor>& trackColor, int alpha) {
  // A negative index turns into a huge unsigned value, so this one comparison guards both ends of
  // the array.
  if (static_cast<unsigned>(accentIndex) >= static_cast<unsigned>(kNumAccents)) accentIndex = 0;
  if (accentIndex != kAccentDawColor || !trackColor) return WithAlpha(AccentPalette[accentIndex].color, alpha);

  // Single precision throughout, as the rule was defined.
  const float luma = 0.2126f * trackColor->r + 0.7152f * trackColor->g + 0.0722f * trackColor->b;
  // Keeps near-black away from the division below, where luma 0 has no usable factor.
  if (luma < 1.0f) return WithAlpha(AccentPalette[kAccentDawColor].color, alpha);
  // White has luma 255 and so gets a factor of about 0.784.
  const float factor = luma < 47.0f ? 47.0f / luma : luma > 200.0f ? 200.0f / luma : 1.0f;
  auto scale = [factor](int component) { return static_cast<int>(std::clamp(component * factor, 0.0f, 255.0f)); };
  return {alpha, scale(trackColor->r), scale(trackColor->g), scale(trackColor->b)};
}
