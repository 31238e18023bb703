// The update cache file text, feed evaluation and version order.
#include "UpdateFeed.h"

#include "Json.h"

#include <cmath>

namespace pelloquine::updates {

namespace {

// At most four digits keep a part at or below 9999, so the int32 arithmetic in ParseVersion cannot
// overflow.
constexpr std::size_t kMaxVersionPartDigits = 4;
constexpr std::size_t kMaxPageBytes = 100;
constexpr char kCheckedAtKey[] = "checked_at";
constexpr char kFeedKey[] = "feed";

bool IsPageByte(char c) {
  return c == '#' || c == '-' || c == '/' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

// A path on the maker's own site: "//" would name another host, and the byte set keeps out queries,
// escapes and anything a browser might read as a different address.
bool IsValidPage(const std::string& page) {
  // The empty test must come first because page[0] is read next. A lone "/" passes, as the size
  // test guards page[1].
  if (page.empty() || page.size() > kMaxPageBytes || page[0] != '/' || (page.size() > 1 && page[1] == '/'))
    return false;
  for (const char c : page) {
    if (!IsPageByte(c)) return false;
  }
  return true;
}

// The integral value of a number that fits an int64 exactly; NaN, fractions and out-of-range values do not.
std::optional<std::int64_t> ExactInt64(double x) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  // The range test is written as a negation so that NaN, which fails both comparisons, is rejected
  // too. The upper bound is exclusive because 2^63 itself does not fit an int64, and casting it
  // would be undefined.
  if (!(x >= -kTwoTo63 && x < kTwoTo63) || std::trunc(x) != x) return std::nullopt;
  return static_cast<std::int64_t>(x);
}

// The returned pointer refers into `object`, so it must not outlive the parsed tree. A missing
// member and one of another kind both give null.
const std::string* StringMember(const JsonValue& object, const char* key) {
  const JsonValue* value = object.Find(key);
  return value && value->kind == JsonKind::String ? &value->text : nullptr;
}

} // namespace

ParsedVersion ParseVersion(std::string_view text) {
  ParsedVersion version;
  std::size_t pos = 0;
  for (std::size_t part = 0; part < version.parts.size(); ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return {};
      ++pos;
    }
    const std::size_t start = pos;
    std::int32_t value = 0;
    // The loop stops after four digits even if more follow: in "1.12345.0" it reads 1234, and the
    // next round then finds '5' instead of '.' and rejects the text.
    while (pos < text.size() && pos - start < kMaxVersionPartDigits && text[pos] >= '0' && text[pos] <= '9')
      value = value * 10 + (text[pos++] - '0');
    if (pos == start) return {};
    version.parts[part] = value;
  }
  if (pos != text.size()) return {};
  version.valid = true;
  return version;
}

std::string FormatCacheText(const UpdateCache& cache) {
  return "{\"version\":1,\"checked_at\":" + std::to_string(cache.checkedAt) + ",\"feed\":" + JsonQuote(cache.feed) +
         "}\n";
}

UpdateCache ParseCacheText(const std::string& text) {
  UpdateCache cache;
  const std::optional<JsonValue> root = ParseJson(text);
  if (!root || root->kind != JsonKind::Object) return cache;
  // A fractional or out-of-range stamp becomes 0, the same as never checked, so the next pass
  // finds a request due.
  if (const JsonValue* checkedAt = root->Find(kCheckedAtKey); checkedAt && checkedAt->kind == JsonKind::Number)
    cache.checkedAt = ExactInt64(checkedAt->number).value_or(0);
  // A rejected feed leaves the stamp read above in place, so the request spacing survives a
  // damaged announcement.
  if (const std::string* feed = StringMember(*root, kFeedKey);
      feed && feed->size() <= kMaxFeedBytes && ParseJson(*feed))
    cache.feed = *feed;
  return cache;
}

std::optional<UpdateInfo> EvaluateFeedText(const std::string& feed, const std::string& productKey,
                                           const std::string& currentVersion) {
  if (feed.size() > kMaxFeedBytes) return std::nullopt;
  const std::optional<JsonValue> root = ParseJson(feed);
  if (!root) return std::nullopt;
  const JsonValue* entry = root->Find(productKey);
  if (!entry || entry->kind != JsonKind::Object) return std::nullopt;
  const std::string* version = StringMember(*entry, "version");
  const std::string* page = StringMember(*entry, "page");
  if (!version || !page || !IsValidPage(*page)) return std::nullopt;
  const ParsedVersion offered = ParseVersion(*version);
  const ParsedVersion running = ParseVersion(currentVersion);
  // The arrays compare numerically from the major part down, so 1.10.0 is newer than 1.9.3, while
  // 01.2.0 equals 1.2.0 and announces nothing.
  if (!offered.valid || !running.valid || offered.parts <= running.parts) return std::nullopt;
  // Both strings are copied here, since `version` and `page` point into `root`, which ends with
  // this function.
  return UpdateInfo{*version, std::string(kMakerSiteRoot) + *page};
}

} // namespace pelloquine::updates
