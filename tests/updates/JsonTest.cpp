// The JSON reader's acceptance rules and the string quoting.
#include "Json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace pelloquine::updates {
namespace {

using namespace std::string_literals;

std::string Nest(int depth, const std::string& inner) {
  // Nest(2, "1") gives "[[1]]"; an empty inner text leaves the innermost array empty.
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

struct AcceptanceCase {
  std::string text;
  bool accepted;
};

// PrintToString escapes control characters and quotes, so a failing text can be read in the log.
void PrintTo(const AcceptanceCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class JsonAcceptance : public testing::TestWithParam<AcceptanceCase> {};

TEST_P(JsonAcceptance, FollowsTheGrammar) {
  // Only acceptance is compared here; the decoded values have their own tests below.
  EXPECT_EQ(ParseJson(GetParam().text).has_value(), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonAcceptance,
    testing::Values(
        // Whitespace is exactly space, tab, line feed and carriage return.
        AcceptanceCase{"", false}, AcceptanceCase{" \t\r\n", false}, AcceptanceCase{"\xEF\xBB\xBF{}", false},
        AcceptanceCase{"\f1", false}, AcceptanceCase{"\v1", false}, AcceptanceCase{" \t\r\n1\n", true},
        // Containers.
        AcceptanceCase{"[1,]", false}, AcceptanceCase{"{\"a\":1,}", false}, AcceptanceCase{"[,1]", false},
        AcceptanceCase{"{,}", false}, AcceptanceCase{"[ ]", true}, AcceptanceCase{"{ }", true},
        AcceptanceCase{"[1 2]", false}, AcceptanceCase{"[1", false}, AcceptanceCase{"{\"a\" 1}", false},
        AcceptanceCase{"{1:2}", false}, AcceptanceCase{"{\"a\":}", false}, AcceptanceCase{"{\"a\":1", false},
        AcceptanceCase{"[1]]", false},
        // Numbers.
        AcceptanceCase{"01", false}, AcceptanceCase{"1.", false}, AcceptanceCase{".5", false},
        AcceptanceCase{"+1", false}, AcceptanceCase{"1e", false}, AcceptanceCase{"1e+", false},
        AcceptanceCase{"-", false}, AcceptanceCase{"-x", false}, AcceptanceCase{"0x10", false},
        AcceptanceCase{"-0", true}, AcceptanceCase{"0.5", true}, AcceptanceCase{"1E+05", true},
        AcceptanceCase{"-12.5e-3", true},
        // Literals are compared byte by byte; what follows is the enclosing level's business.
        AcceptanceCase{"True", false}, AcceptanceCase{"nul", false}, AcceptanceCase{"nulL", false},
        AcceptanceCase{"true  ", true}, AcceptanceCase{"truex", false}, AcceptanceCase{"[nullx]", false},
        AcceptanceCase{"[true,false,null]", true},
        // Depth: a scalar inside at most eight containers; nine only when the innermost is empty.
        AcceptanceCase{Nest(8, "1"), true}, AcceptanceCase{Nest(9, "1"), false}, AcceptanceCase{Nest(9, ""), true},
        AcceptanceCase{Nest(10, ""), false}, AcceptanceCase{"{\"a\":" + Nest(7, "1") + "}", true},
        AcceptanceCase{"{\"a\":" + Nest(8, "1") + "}", false},
        // Strings.
        AcceptanceCase{"\"a\tb\"", false}, AcceptanceCase{"\"\\'\"", false}, AcceptanceCase{"\"\\x41\"", false},
        AcceptanceCase{"\"abc", false}, AcceptanceCase{"\"\\", false}, AcceptanceCase{"\"\\u12\"", false},
        AcceptanceCase{"\"\\u12G4\"", false}, AcceptanceCase{"\"\\uD83D\"", false},
        AcceptanceCase{"\"\\uD83Dx\"", false}, AcceptanceCase{"\"\\uD83D\\u0041\"", false},
        AcceptanceCase{"\"\\uDE00\"", false}, AcceptanceCase{"\"\\uD83D\\uDE00\"", true}));

// The decoded bytes of a one-string document.
std::string DecodedString(const std::string& literal) {
  const std::optional<JsonValue> value = ParseJson(literal);
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. A
  // refused literal is reported here and then yields an empty string.
  EXPECT_TRUE(value && value->kind == JsonKind::String) << literal;
  return value ? value->text : std::string();
}

TEST(JsonStrings, DecodeEscapesToUtf8) {
  EXPECT_EQ(DecodedString("\"\\u00e9\""), "\xC3\xA9");
  EXPECT_EQ(DecodedString("\"\\u00E9\""), "\xC3\xA9");
  EXPECT_EQ(DecodedString("\"\\u20AC\""), "\xE2\x82\xAC");
  // The surrogate pair joins into one code point: 0x3D shifted left by 10 is 0xF400, plus 0x200
  // from the second half and 0x10000 gives U+1F600, which takes four bytes in UTF-8.
  EXPECT_EQ(DecodedString("\"\\uD83D\\uDE00\""), "\xF0\x9F\x98\x80");
  // The s suffix keeps the bytes after the NUL; a plain literal would be compared as "a" alone.
  EXPECT_EQ(DecodedString("\"a\\u0000b\""), "a\0b"s);
  EXPECT_EQ(DecodedString("\"\\\"\\/\\\\\\b\\f\\n\\r\\t\""), "\"/\\\b\f\n\r\t");
}

// 0xFF never occurs in UTF-8 and 0xC3 lacks its second byte, yet both come through unchanged, so
// callers cannot count on valid UTF-8.
TEST(JsonStrings, PassRawBytesUnchecked) { EXPECT_EQ(DecodedString("\"\xFF\xC3\""), "\xFF\xC3"); }

TEST(JsonNumbers, ConvertIndependentlyOfTheLocale) {
  // A decimal comma locale must not change the result; not every machine has one installed.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // The previous name was copied into a string because this call may overwrite the storage
  // setlocale returned. If the locale is not installed, the call changes nothing and the test runs
  // under the old one.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  const std::optional<JsonValue> value = ParseJson("-12.5e-3");
  // Restored before any assertion can leave the test, since the locale applies to the whole
  // process.
  std::setlocale(LC_NUMERIC, previous.c_str());
  ASSERT_TRUE(value);
  EXPECT_EQ(value->kind, JsonKind::Number);
  // A conversion that expected a decimal comma would stop at the point and give -12.
  EXPECT_DOUBLE_EQ(value->number, -0.0125);
}

TEST(JsonNumbers, OutOfRangeMagnitudesSaturate) {
  // Too large for a double, whose largest value is about 1.8e308, but still accepted: the result
  // is infinity, and a magnitude too small becomes zero.
  EXPECT_EQ(ParseJson("1e999")->number, HUGE_VAL);
  EXPECT_EQ(ParseJson("-1e999")->number, -HUGE_VAL);
  EXPECT_EQ(ParseJson("1e-999")->number, 0.0);
  const double negativeZero = ParseJson("-0")->number;
  EXPECT_EQ(negativeZero, 0.0);
  // Needed besides the comparison above, because -0.0 equals 0.0.
  EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(JsonObjects, KeepOrderAndDuplicatesAndFindTheFirst) {
  const std::optional<JsonValue> value = ParseJson(R"({"b":true,"a":1,"a":"second","c":[null,{}]})");
  ASSERT_TRUE(value);
  // The repeated key is kept as a member of its own, so there are four members and not three.
  ASSERT_EQ(value->members.size(), 4u);
  EXPECT_EQ(value->members[0].key, "b");
  EXPECT_EQ(value->members[1].key, "a");
  EXPECT_EQ(value->members[2].key, "a");
  EXPECT_EQ(value->members[2].value.text, "second");
  const JsonValue* a = value->Find("a");
  ASSERT_TRUE(a);
  // The first "a" holds the number 1 and the second a string, so the kind tells which of them was
  // found.
  EXPECT_EQ(a->kind, JsonKind::Number);
  EXPECT_EQ(a->number, 1.0);
  EXPECT_EQ(value->Find("missing"), nullptr);
  const JsonValue* c = value->Find("c");
  ASSERT_TRUE(c);
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_EQ(c->items[0].kind, JsonKind::Null);
  EXPECT_EQ(c->items[1].kind, JsonKind::Object);
  EXPECT_EQ(c->Find("a"), nullptr); // not an object
}

TEST(JsonObjects, KeysAreComparedByAllTheirBytes) {
  const std::optional<JsonValue> value = ParseJson(R"({"a\u0000b":1,"a":2})");
  ASSERT_TRUE(value);
  // The key with the NUL comes first on purpose: a comparison that stopped at the NUL would take
  // it for "a" and return 1.
  EXPECT_EQ(value->Find("a")->number, 2.0);
  EXPECT_EQ(value->Find("a\0b"s)->number, 1.0);
}

TEST(JsonQuote, EscapesOnlyWhatMustBeEscaped) {
  EXPECT_EQ(JsonQuote(""), "\"\"");
  EXPECT_EQ(JsonQuote("a/b"), "\"a/b\"");
  EXPECT_EQ(JsonQuote("\x01"), "\"\\u0001\"");
  // Backspace and form feed get the long form with lower-case hex digits, although the reader also
  // knows \b and \f; line feed, carriage return and tab get the short one.
  EXPECT_EQ(JsonQuote("\x08\x0C\x1F"), "\"\\u0008\\u000c\\u001f\"");
  EXPECT_EQ(JsonQuote("\x7F\xC3\xA9"), "\"\x7F\xC3\xA9\"");
  EXPECT_EQ(JsonQuote("\"\\\n\r\t"), "\"\\\"\\\\\\n\\r\\t\"");
}

TEST(JsonQuote, ReadsBackAsTheSameBytes) {
  std::string everyByte;
  // The counter is an int because a char could not reach 256 and the loop would not end.
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  // Relies on the reader passing raw bytes through, since most of the upper half is not valid
  // UTF-8 in this order.
  EXPECT_EQ(DecodedString(JsonQuote(everyByte)), everyByte);
}

} // namespace
} // namespace pelloquine::updates
