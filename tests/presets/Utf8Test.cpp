// UTF-8 checks: what counts as well-formed, and how malformed file names are shown.
#include "Utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, TellsWellFormedFromMalformed) {
  const struct {
    const char* text;
    bool valid;
  } rows[] = {
      {"", true},
      {"plain ASCII", true},
      {"\xC3\xA9", true},             // é
      {"\xE2\x82\xAC", true},         // €
      {"\xF0\x9F\x8E\xB8", true},     // a four-byte character
      {"\xF4\x8F\xBF\xBF", true},     // U+10FFFF
      {"\xC3", false},                // cut short
      {"\xE2\x82", false},            //
      {"\x80", false},                // a lone continuation byte
      {"\xC0\xAF", false},            // overlong '/'
      {"\xE0\x80\xAF", false},        // overlong
      {"\xED\xA0\x80", false},        // a surrogate
      {"\xF4\x90\x80\x80", false},    // above U+10FFFF
      {"\xFF", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(IsValidUtf8(row.text), row.valid) << testing::PrintToString(row.text);
}

TEST(Utf8, PathsRoundTripAndMalformedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf8FromPath(PathFromUtf8("Echo \xC3\xA9")), "Echo \xC3\xA9");
  EXPECT_EQ(Utf8FromPath(std::filesystem::path("a\xFF" "b\xC3")), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_THROW(PathFromUtf8("a\xFF"), std::invalid_argument);
}
