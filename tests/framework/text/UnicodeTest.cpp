// UTF-8 and UTF-16 texts from any source: one rule for malformed input in every operation.
#include "Unicode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace iplug {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

// Every ill-formed input with its repair: each maximal ill-formed subpart becomes one U+FFFD.
struct Repair {
  std::string bytes;
  std::string repaired;
};
const Repair kRepairs[] = {
    {"a\xFF"
     "b",
     "a" + kFffd + "b"},                                 // never a byte of UTF-8
    {"\x80", kFffd},                                     // a lone continuation byte
    {"\xC3", kFffd},                                     // cut short
    {"\xE2\x88", kFffd},                                 // cut short after a good start: one subpart
    {"\xE2\x88z", kFffd + "z"},                          //
    {"\xF0\x9F\x8E", kFffd},                             //
    {"\xC0\xAF", kFffd + kFffd},                         // overlong '/': C0 never starts a sequence
    {"\xE0\x80\xAF", kFffd + kFffd + kFffd},             // overlong three-byte form
    {"\xED\xA0\x80", kFffd + kFffd + kFffd},             // an encoded surrogate
    {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd}, // above U+10FFFF
    {"\xC3\x28\xFF\xFE", kFffd + "(" + kFffd + kFffd},   //
};

TEST(Utf8, TellsWellFormedFromMalformed) {
  for (const char* valid : {"", "plain ASCII", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB8",
                            "\xF4\x8F\xBF\xBF" /* U+10FFFF */, "\xEF\xBF\xBD" /* U+FFFD itself */})
    EXPECT_TRUE(IsValidUtf8(valid)) << testing::PrintToString(valid);
  EXPECT_TRUE(IsValidUtf8(std::string("a\0b", 3)));
  for (const Repair& r : kRepairs) EXPECT_FALSE(IsValidUtf8(r.bytes)) << testing::PrintToString(r.bytes);
}

TEST(Utf8, EveryOperationRepairsMalformedInputAlike) {
  for (const Repair& r : kRepairs) {
    SCOPED_TRACE(testing::PrintToString(r.bytes));
    EXPECT_EQ(SanitizeUtf8(r.bytes), r.repaired);
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(r.bytes)), r.repaired);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(r.bytes)), r.repaired);
  }
  const std::string valid = "\xE2\x88\x92x\xF0\x9F\x8E\xB5 \xC3\xA9";
  EXPECT_EQ(SanitizeUtf8(valid), valid);
  EXPECT_EQ(EncodeUtf8(DecodeUtf8(valid)), valid);
  EXPECT_EQ(DecodeUtf8(valid), U"\u2212x\U0001F3B5 \u00E9");
}

TEST(Utf8, AnyBytesGiveValidTextTheSameWayInEveryOperation) {
  std::mt19937 random(7);
  // Bytes drawn mostly from the lead and continuation ranges, where the malformed cases are.
  std::uniform_int_distribution<int> pick(0, 255);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    for (int i = pick(random) % 12; i > 0; --i)
      bytes.push_back(static_cast<char>(pick(random) < 64 ? pick(random) : 0x80 + pick(random) % 0x78));
    SCOPED_TRACE(testing::PrintToString(bytes));
    const std::string repaired = SanitizeUtf8(bytes);
    ASSERT_TRUE(IsValidUtf8(repaired));
    EXPECT_EQ(IsValidUtf8(bytes), repaired == bytes);
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(bytes)), repaired);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(bytes)), repaired);
    const size_t maxBytes = pick(random) % 12;
    const std::string_view cut = CutUtf8(bytes, maxBytes);
    EXPECT_LE(cut.size(), maxBytes);
    EXPECT_TRUE(repaired.starts_with(SanitizeUtf8(cut))) << "the cut split a character";
  }
}

TEST(Utf8, ZeroBytesAreKeptExceptInCStrings) {
  const std::string withZero("cut\0here", 8);
  EXPECT_EQ(SanitizeUtf8(withZero), withZero);
  EXPECT_EQ(SanitizeUtf8(withZero.c_str()), "cut");
  EXPECT_EQ(SanitizeUtf8(static_cast<const char*>(nullptr)), "");
}

TEST(Utf8, EncodingRefusesWhatIsNoCharacter) {
  EXPECT_EQ(EncodeUtf8(U"a\U0010FFFF"), "a\xF4\x8F\xBF\xBF");
  EXPECT_EQ(EncodeUtf8(std::u32string{0xD800, 0x110000, 0x7FFFFFFF}), kFffd + kFffd + kFffd);
}

TEST(Utf8, CutsOnCharacterBoundaries) {
  const std::string e = "\xC3\xA9"; // two bytes
  const struct {
    std::string text;
    size_t maxBytes;
    std::string cut;
  } rows[] = {
      {"abc", 5, "abc"},
      {"abc", 0, ""},
      {std::string(30, 'a') + e, 31, std::string(30, 'a')},
      {std::string(30, 'a') + e, 32, std::string(30, 'a') + e},
      {"x\xF0\x9F\x8E\xB5", 4, "x"},
      {"x\xF0\x9F\x8E\xB5", 5, "x\xF0\x9F\x8E\xB5"},
      {"ab\x80\x80\x80", 3, "ab\x80"}, // lone continuation bytes are characters of their own
      {"ab\xE2\x88"
       "c",
       3, "ab"}, // a malformed subpart is not split either
      {"ab\xE2\x88"
       "c",
       4, "ab\xE2\x88"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text) + " to " + std::to_string(row.maxBytes));
    EXPECT_EQ(CutUtf8(row.text, row.maxBytes), row.cut);
    std::string inPlace = row.text;
    TruncateUtf8(inPlace, row.maxBytes);
    EXPECT_EQ(inPlace, row.cut);
  }
}

TEST(Utf16, Utf8BecomesUtf16WithinTheCapacityAndNeverSplitsAPair) {
  const struct {
    std::string utf8;
    size_t capacity;
    std::u16string expected;
  } cases[] = {
      {"Gain", 128, u"Gain"},
      {"\xE2\x88\x92"
       "3",
       128, u"\u22123"}, // U+2212 MINUS SIGN
      {"Time L \xC3\xA4 \xF0\x9F\x8E\xB8", 128, u"Time L \u00E4 \U0001F3B8"},
      {"ab\xF0\x9F\x8E\xB5", 4, u"ab"}, // the pair would not fit with the terminator
      {"ab\xF0\x9F\x8E\xB5", 5, u"ab\U0001F3B5"},
      {"abcdef", 4, u"abc"},
      {"", 1, u""},
      {"a\xFF"
       "b",
       128, u"a\uFFFDb"},
      {"\xE2\x88", 128, u"\uFFFD"},
  };
  for (const auto& c : cases) {
    char16_t out[128];
    CopyUtf8ToUtf16(c.utf8, out, c.capacity);
    EXPECT_EQ(std::u16string(out), c.expected) << c.utf8 << " into " << c.capacity;
  }
  char16_t untouched = u'x';
  CopyUtf8ToUtf16("abc", &untouched, 0);
  EXPECT_EQ(untouched, u'x');
  EXPECT_EQ(Utf8ToUtf16("x\xF0\x9F\x8E\xB8").size(), 3u); // the 4-byte character takes two units
}

TEST(Utf16, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced) {
  const struct {
    std::u16string utf16;
    size_t maxUnits;
    std::string expected;
  } cases[] = {
      {u"Vox", 128, "Vox"},
      {u"\U0001F3B5", 128, "\xF0\x9F\x8E\xB5"},
      {std::u16string{char16_t(0xDC00), u'x'}, 128, kFffd + "x"},
      {std::u16string{u'a', char16_t(0xD800), u'b'}, 128, "a" + kFffd + "b"},
      {std::u16string(1, char16_t(0xD800)), 128, kFffd},
      {u"\U0001F3B5", 1, kFffd}, // the pair's second half lies beyond the limit
      {u"abcdef", 3, "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16.c_str(), c.maxUnits), c.expected);
  EXPECT_EQ(Utf16ToUtf8(nullptr, 10), "");
  const std::string text = "Time L \xC3\xA4 \xF0\x9F\x8E\xB8";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

} // namespace
} // namespace iplug
