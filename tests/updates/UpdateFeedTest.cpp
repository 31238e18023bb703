// Versions, feed evaluation and the text of the update cache file.
#include "UpdateFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelloquine::updates {
namespace {

// Checks the functions that turn text into versions, announcements and cache contents; they work
// on strings, with no file or server involved. Most feeds come from Feed, which puts another
// product's entry, at version 9.9.9, ahead of the one under test, so taking the wrong entry would
// show. EvaluateFeedText answers anything it refuses with an empty optional, while ParseCacheText
// falls back to a default for the bad member alone.
const std::string kProduct = "quellmoor-delay";
const std::string kRunning = "1.2.1";

// Both arguments go into the JSON unescaped, so a caller must escape them: a page written
// "/a\\\\b" in C++ is /a\\b in the feed and /a\b once parsed.
std::string Feed(const std::string& version, const std::string& page) {
  return R"({"other":{"version":"9.9.9","page":"/other"},"quellmoor-delay":{"version":")" + version + R"(","page":")" +
         page + R"("}})";
}

TEST(ParseVersion, ReadsThreeShortDecimalParts) {
  // Leading zeros are allowed and dropped from the number, and 9999 is the largest part accepted.
  const ParsedVersion version = ParseVersion("01.20.9999");
  EXPECT_TRUE(version.valid);
  EXPECT_EQ(version.parts, (std::array<std::int32_t, 3>{1, 20, 9999}));
  // Each text breaks one rule, such as the count of parts, the four-digit limit, or digits and
  // dots only, with no spaces around them.
  for (const char* invalid : {"", "1.3", "1.3.0.0", "v1.3.0", "1.3.0-beta", "1.3.0 ", " 1.3.0", "10000.0.0",
                              "1.10000.0", "1..3", "1.3.", ".1.3", "1,3,0", "a.b.c"})
    EXPECT_FALSE(ParseVersion(invalid).valid) << invalid;
}

struct NewerCase {
  std::string offered;
  std::string running;
  bool newer;
};

// Names the pair in googletest's output, which would otherwise show the struct's bytes.
void PrintTo(const NewerCase& c, std::ostream* out) { *out << c.offered << " against " << c.running; }

class VersionOrder : public testing::TestWithParam<NewerCase> {};

TEST_P(VersionOrder, AnnouncesOnlyNewerVersions) {
  const NewerCase c = GetParam();
  // The page is valid in each case, so the two versions alone decide.
  EXPECT_EQ(EvaluateFeedText(Feed(c.offered, "/q"), kProduct, c.running).has_value(), c.newer)
      << c.offered << " against " << c.running;
}

// Parts compare as numbers from left to right: 1.2.10 beats 1.2.9, although it sorts first as
// text. A running version that cannot be read, like 1.3, is never outdated.
INSTANTIATE_TEST_SUITE_P(Pairs, VersionOrder,
                         testing::Values(NewerCase{"1.2.10", "1.2.9", true}, NewerCase{"1.10.0", "1.9.9", true},
                                         NewerCase{"2.0.0", "1.99.99", true}, NewerCase{"1.2.1", "1.2.1", false},
                                         NewerCase{"1.2.0", "1.2.1", false}, NewerCase{"0.9.9", "1.2.1", false},
                                         NewerCase{"01.2.2", "1.2.1", true}, NewerCase{"1.3.0", "1.3", false}));

TEST(EvaluateFeed, BuildsThePageOnTheMakersSiteAndKeepsTheVersionText) {
  const std::optional<UpdateInfo> info = EvaluateFeedText(Feed("01.3.0", "/quellmoor-delay"), kProduct, kRunning);
  ASSERT_TRUE(info);
  // The announced text is the feed's own, with its leading zero, not one rebuilt from the parsed
  // numbers.
  EXPECT_EQ(info->version, "01.3.0");
  EXPECT_EQ(info->pageUrl, "https://pelloquine.audio/quellmoor-delay");
  // The root ends without a slash; the one that starts each page joins the two.
  EXPECT_EQ(kMakerSiteRoot.size(), 24u);
}

TEST(EvaluateFeed, AcceptsOnlyPathsOnTheMakersSite) {
  // The slash and 99 letters make 100 characters, the longest path accepted; the next list has one
  // of 101.
  for (const std::string& page :
       std::vector<std::string>{"/", "/quellmoor-delay", "/a/b#c-d_E9", "/" + std::string(99, 'a')})
    EXPECT_TRUE(EvaluateFeedText(Feed("1.3.0", page), kProduct, kRunning)) << page;
  // "//example" is refused although it begins with a slash. Dots, queries, spaces, percent signs
  // and bytes outside ASCII are refused as well.
  for (const std::string& page :
       std::vector<std::string>{"", "/" + std::string(100, 'a'), "quellmoor", "//example", "/a.html", "/a?b=c", "/a b",
                                "/a%20", "/\xC3\xA9", "/a\\\\b", "/a&b"})
    EXPECT_FALSE(EvaluateFeedText(Feed("1.3.0", page), kProduct, kRunning)) << page;
}

TEST(EvaluateFeed, NeedsTheProductsOwnWellFormedEntry) {
  for (const char* feed : {
           "",
           "not json",
           R"([{"quellmoor-delay":{"version":"1.3.0","page":"/q"}}])",
           R"({"other":{"version":"1.3.0","page":"/q"}})",
           R"({"quellmoor-delay":"1.3.0"})",
           R"({"quellmoor-delay":{"version":130,"page":"/q"}})",
           R"({"quellmoor-delay":{"version":"1.3.0"}})",
           R"({"quellmoor-delay":{"version":"1.3.0","page":7}})",
           // Only the first member of each name counts.
           R"({"quellmoor-delay":"x","quellmoor-delay":{"version":"1.3.0","page":"/q"}})",
           R"({"quellmoor-delay":{"version":"1.0.0","version":"1.3.0","page":"/q"}})",
       })
    EXPECT_FALSE(EvaluateFeedText(feed, kProduct, kRunning)) << feed;
  EXPECT_FALSE(EvaluateFeedText(Feed("1.3.0", "/q"), kProduct, "not a version"));
  // Trailing spaces keep the JSON valid, so only the size, now above 65536 bytes, can refuse it.
  EXPECT_FALSE(EvaluateFeedText(Feed("1.3.0", "/q") + std::string(65536, ' '), kProduct, kRunning));
}

TEST(CacheText, IsTheOneLineTemplate) {
  const std::string text = FormatCacheText({1734000000, ""});
  EXPECT_EQ(text, "{\"version\":1,\"checked_at\":1734000000,\"feed\":\"\"}\n");
  EXPECT_EQ(text.size(), 48u);
  // The feed is JSON stored inside a JSON string, so its quotes and backslashes are escaped once
  // more: the two characters \n become \\n.
  EXPECT_EQ(FormatCacheText({-5, "{\"a\":\"b\\n\"}"}),
            "{\"version\":1,\"checked_at\":-5,\"feed\":\"{\\\"a\\\":\\\"b\\\\n\\\"}\"}\n");
}

TEST(CacheText, ReadsBackWhatWasWritten) {
  // JSON strings may not hold a raw line break or tab, so these two show that control characters
  // are escaped and restored.
  const UpdateCache written{1734000000, Feed("1.3.0", "/q") + "\n\t"};
  const UpdateCache read = ParseCacheText(FormatCacheText(written));
  EXPECT_EQ(read.checkedAt, written.checkedAt);
  EXPECT_EQ(read.feed, written.feed);
}

struct CacheCase {
  std::string text;
  std::int64_t checkedAt;
  std::string feed;
};

// PrintToString quotes and escapes the text, so even the empty case is visible in the output.
void PrintTo(const CacheCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class CacheMembers : public testing::TestWithParam<CacheCase> {};

// A bad member reads as 0 or as an empty string and does not spoil the other one.
TEST_P(CacheMembers, AreJudgedIndependently) {
  const UpdateCache cache = ParseCacheText(GetParam().text);
  EXPECT_EQ(cache.checkedAt, GetParam().checkedAt);
  EXPECT_EQ(cache.feed, GetParam().feed);
}

// A stamp must be a whole number within 64 bits: 1.7e9 passes, while 12.5 and 1e19 give 0. A feed
// must be a string that itself holds JSON, so "[1]" is kept, but "not json" and a bare object are
// dropped. Of two members with one name the first counts, even when only the second is usable.
INSTANTIATE_TEST_SUITE_P(Files, CacheMembers,
                         testing::Values(CacheCase{"", 0, ""}, CacheCase{"[1734000000]", 0, ""},
                                         CacheCase{R"({"checked_at":12.5,"feed":"{}"})", 0, "{}"},
                                         CacheCase{R"({"checked_at":"1734000000"})", 0, ""},
                                         CacheCase{R"({"checked_at":"x","checked_at":1734000000})", 0, ""},
                                         CacheCase{R"({"checked_at":1e19})", 0, ""},
                                         CacheCase{R"({"checked_at":-9223372036854775808})", INT64_MIN, ""},
                                         CacheCase{R"({"checked_at":1.7e9})", 1700000000, ""},
                                         CacheCase{R"({"checked_at":1734000000,"feed":"not json"})", 1734000000, ""},
                                         CacheCase{R"({"checked_at":1734000000,"feed":{"a":1}})", 1734000000, ""},
                                         CacheCase{R"({"version":7,"extra":[],"feed":"[1]","checked_at":5})", 5,
                                                   "[1]"}));

} // namespace
} // namespace pelloquine::updates
