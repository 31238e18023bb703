// Base64 of preset states: standard encoding, and a decoder that refuses anything not strictly base64.
#include "Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

} // namespace

TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(EncodeBase64(Bytes(plain)), encoded) << plain;
    std::vector<uint8_t> decoded{42};
    EXPECT_TRUE(DecodeBase64(encoded, decoded)) << encoded;
    EXPECT_EQ(decoded, Bytes(plain)) << encoded;
  }
}

TEST(Base64, PaddingIsReadOnlyAtTheEnd) {
  const struct {
    const char* text;
    std::vector<uint8_t> bytes;
  } accepted[] = {
      {"AQI=", {1, 2}},
      {"AQ==", {1}},
      {"AQJ=", {1, 2}}, // leftover bits of a padded group are ignored
      {"AQIDBA==", {1, 2, 3, 4}},
  };
  for (const auto& row : accepted) {
    std::vector<uint8_t> decoded;
    EXPECT_TRUE(DecodeBase64(row.text, decoded)) << row.text;
    EXPECT_EQ(decoded, row.bytes) << row.text;
  }
}

TEST(Base64, RefusesWhatIsNotStrictlyBase64) {
  for (const char* text : {
           "AQ=A",     // '=' third with a letter fourth
           "A===",     // three padding characters
           "====",     //
           "AQI",      // length not a multiple of 4
           "AQID ",    // trailing blank
           " AQI",     // leading blank
           "AQ==AQID", // padding inside the text
           "AQ\r\nAQID",
           "AQ-_",        // URL-safe alphabet
           "\xC3\xA9QI=", // a byte above 0x7F
       }) {
    std::vector<uint8_t> decoded;
    EXPECT_FALSE(DecodeBase64(text, decoded)) << text;
  }
}

TEST(Base64, FailureKeepsTheGroupsBeforeTheBadOne) {
  std::vector<uint8_t> decoded;
  EXPECT_FALSE(DecodeBase64("AQIDBA*A", decoded));
  EXPECT_EQ(decoded, (std::vector<uint8_t>{1, 2, 3}));
}
