// Text conversion between the framework's UTF-8 and the host's UTF-16, for any input.
#include "Utf16.h"

#include <gtest/gtest.h>

#include <string>

using iplug::vst3::Utf16ToUtf8;
using iplug::vst3::Utf8ToUtf16;

TEST(Utf16, Utf8BecomesUtf16WithinTheCapacityAndNeverSplitsAPair) {
  struct Case {
    std::string utf8;
    size_t capacity;
    std::u16string expected;
  } cases[] = {
      {"Gain", 128, u"Gain"},
      {"\xE2\x88\x92" "3", 128, u"\u22123"},           // U+2212 MINUS SIGN
      {"\xF0\x9F\x8E\xB5", 128, u"\U0001F3B5"},        // a pair
      {"ab\xF0\x9F\x8E\xB5", 4, u"ab"},                // the pair would not fit with the terminator
      {"abcdef", 4, u"abc"},
      {"a\xFF" "b", 128, u"a\uFFFDb"},                 // invalid byte
      {"\xC0\xAF", 128, u"\uFFFD\uFFFD"},              // overlong encoding
      {"\xED\xA0\x80", 128, u"\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
      {"\xE2\x88", 128, u"\uFFFD\uFFFD"},              // cut short
  };
  for (const auto& c : cases) {
    char16_t out[128];
    Utf8ToUtf16(c.utf8, out, c.capacity);
    EXPECT_EQ(std::u16string(out), c.expected) << c.utf8;
  }
}

TEST(Utf16, Utf16BecomesUtf8WithUnpairedSurrogatesReplaced) {
  struct Case {
    std::u16string utf16;
    size_t maxUnits;
    std::string expected;
  } cases[] = {
      {u"Vox", 128, "Vox"},
      {u"\U0001F3B5", 128, "\xF0\x9F\x8E\xB5"},
      {std::u16string(1, char16_t(0xDC00)) + u"x", 128, "\xEF\xBF\xBDx"},
      {std::u16string(1, char16_t(0xD800)), 128, "\xEF\xBF\xBD"},
      {u"\U0001F3B5", 1, "\xEF\xBF\xBD"}, // the pair's second half lies beyond the limit
      {u"abcdef", 3, "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf16ToUtf8(c.utf16.c_str(), c.maxUnits), c.expected);
  EXPECT_EQ(Utf16ToUtf8(nullptr, 10), "");
}
