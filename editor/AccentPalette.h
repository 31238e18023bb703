// The editor's accent colours and the rule that keeps a host track colour readable as an accent.
#pragma once

#include <optional>

struct RgbColor {
  int r = 0, g = 0, b = 0;
  bool operator==(const RgbColor&) const = default;
};

// Colours as the editor takes them: alpha first, each component 0..255.
struct ArgbColor {
  int a = 255, r = 0, g = 0, b = 0;
  bool operator==(const ArgbColor&) const = default;
};

struct AccentPaletteRow {
  const char* name;
  RgbColor color;
};

inline constexpr int kNumAccents = 6;
// The last row follows the host track's colour; its own colour serves when there is none.
inline constexpr int kAccentDawColor = 5;
inline constexpr AccentPaletteRow AccentPalette[kNumAccents] = {
    {"Green", {21, 232, 121}}, {"Red", {233, 21, 90}},    {"Orange", {255, 122, 0}},
    {"Blue", {0, 184, 255}},   {"Purple", {134, 0, 255}}, {"DAW color", {21, 232, 121}},
};

// The accent for a palette row (out of range counts as row 0), or for row 5 the track colour
// brightened or darkened into a luma of 47 to 200 so that it reads on the dark editor.
ArgbColor AccentColorFor(int accentIndex, const std::optional<RgbColor>& trackColor, int alpha);
