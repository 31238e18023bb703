// The update cache record and its file text, the maker's feed format, and version comparison.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelloquine::updates {

// The maker's web site. Announced pages always live here, whatever address the feed came from.
inline constexpr std::string_view kMakerSiteRoot = "https://pelloquine.audio";
inline constexpr std::string_view kDefaultFeedPath = "/updates.json";
// The largest feed text, as received or cached, that is looked at.
inline constexpr std::size_t kMaxFeedBytes = 65536;

struct UpdateCache {
  std::int64_t checkedAt = 0; // seconds since 1970 UTC of the last feed request; 0 = never
  std::string feed;           // the last accepted feed text as received; empty = none
};

struct UpdateInfo {
  std::string version; // as the feed writes it
  std::string pageUrl; // kMakerSiteRoot followed by the feed's page path

  bool operator==(const UpdateInfo&) const = default;
};

struct ParsedVersion {
  std::array<std::int32_t, 3> parts{}; // major, minor, patch
  bool valid = false;
};

// "major.minor.patch", each part 1 to 4 decimal digits, nothing before or after.
ParsedVersion ParseVersion(std::string_view text);

// The one-line text of updates.json for `cache`.
std::string FormatCacheText(const UpdateCache& cache);

// The record held by the text of updates.json; each member that is missing or damaged keeps its neutral
// value, independently of the other.
UpdateCache ParseCacheText(const std::string& text);

// The announcement of `feed` for `productKey`, present only for a version newer than `currentVersion`
// with a valid page path on the maker's site.
std::optional<UpdateInfo> EvaluateFeedText(const std::string& feed, const std::string& productKey,
                                           const std::string& currentVersion);

} // namespace pelloquine::updates
