// The JSON reader and string quoting.
#include "Json.h"

#include "Unicode.h"

#include <locale.h>
#include <clocale>
#include <cstdlib>

namespace pelloquine::updates {

namespace {

// The root has depth 0, so nine nested brackets are accepted and a value inside the ninth is
// refused. The limit also bounds the recursion between ParseValue, ParseArray and ParseObject, and
// thus the stack used.
constexpr std::int32_t kMaxDepth = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The host may have set LC_NUMERIC to a locale with a decimal comma, so convert in the C locale.
// Out-of-range magnitudes come back as infinity or zero, which is what the feed rules want.
double ToDouble(const std::string& number) {
  // Created on the first call and kept for the life of the process; the language makes this
  // initialisation happen once even with concurrent callers.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(number.c_str(), nullptr, cLocale);
}

// The cursor of one parse over a text that must outlive it.
class JsonReader {
public:
  explicit JsonReader(const std::string& source) : mSource(source) {}

  bool AtEnd() const { return mPos >= mSource.size(); }

  void SkipWhitespace() {
    while (!AtEnd()) {
      const char c = mSource[mPos];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++mPos;
    }
  }

  // On success the cursor stands just behind the value. The target must be freshly constructed,
  // because strings and items are appended, "false" relies on the default of boolean, and "null"
  // on the default kind. After a failure the target may be half filled and is to be discarded.
  bool ParseValue(JsonValue& out, std::int32_t depth) {
    if (depth > kMaxDepth) return false;
    SkipWhitespace();
    if (AtEnd()) return false;
    switch (mSource[mPos]) {
      case '"':
        out.kind = JsonKind::String;
        return ParseString(out.text);
      case '[':
        out.kind = JsonKind::Array;
        return ParseArray(out, depth);
      case '{':
        out.kind = JsonKind::Object;
        return ParseObject(out, depth);
      case 't':
        out.kind = JsonKind::Bool;
        out.boolean = true;
        return Expect("true");
      case 'f':
        out.kind = JsonKind::Bool;
        return Expect("false");
      case 'n':
        return Expect("null");
      default:
        // Every other character ends up here, including a stray ']' or '+', and is refused by the
        // digit check in ParseNumber.
        return ParseNumber(out);
    }
  }

  // Appends the decoded text to out. It checks the opening quote itself because ParseObject calls
  // it for keys without looking at the next character. Text that ends before the closing quote
  // fails.
  bool ParseString(std::string& out) {
    if (AtEnd() || mSource[mPos] != '"') return false;
    ++mPos;
    while (!AtEnd()) {
      const char c = mSource[mPos++];
      if (c == '"') return true;
      // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8
      // text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (AtEnd()) return false;
      switch (mSource[mPos++]) {
        case '"':
          out += '"';
          break;
        case '/':
          out += '/';
          break;
        case '\\':
          out += '\\';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u':
          if (!ParseCodePointEscape(out)) return false;
          break;
        default:
          return false;
      }
    }
    return false;
  }

private:
  // Entered with the cursor on the opening bracket. After a comma the loop demands another value,
  // so "[1,]" fails.
  bool ParseArray(JsonValue& out, std::int32_t depth) {
    ++mPos;
    SkipWhitespace();
    // An empty array has to be recognised before the loop, which insists on at least one item.
    if (!AtEnd() && mSource[mPos] == ']') {
      ++mPos;
      return true;
    }
    for (;;) {
      JsonValue item;
      if (!ParseValue(item, depth + 1)) return false;
      out.items.push_back(std::move(item));
      SkipWhitespace();
      if (AtEnd()) return false;
      const char c = mSource[mPos++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  // Entered with the cursor on the opening brace. A key must follow every comma, so a trailing
  // comma fails. Duplicate keys are all stored, and Find later returns the first.
  bool ParseObject(JsonValue& out, std::int32_t depth) {
    ++mPos;
    SkipWhitespace();
    if (!AtEnd() && mSource[mPos] == '}') {
      ++mPos;
      return true;
    }
    for (;;) {
      JsonMember member;
      SkipWhitespace();
      if (!ParseString(member.key)) return false;
      SkipWhitespace();
      if (AtEnd() || mSource[mPos++] != ':') return false;
      if (!ParseValue(member.value, depth + 1)) return false;
      out.members.push_back(std::move(member));
      SkipWhitespace();
      if (AtEnd()) return false;
      const char c = mSource[mPos++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  // Only the literal itself is checked; what follows is judged by the enclosing level.
  bool Expect(const char* literal) {
    for (const char* p = literal; *p; ++p) {
      if (AtEnd() || mSource[mPos] != *p) return false;
      ++mPos;
    }
    return true;
  }

  // Reports whether at least one digit was consumed, which is how "1." and "1e+" are refused.
  bool SkipDigits() {
    const std::size_t start = mPos;
    while (!AtEnd() && IsDigit(mSource[mPos])) ++mPos;
    return mPos > start;
  }

  // Checks the JSON grammar before converting, since strtod_l alone would also take hexadecimal,
  // "inf" or leading blanks. Requires a character at the cursor, which ParseValue has made sure
  // of.
  bool ParseNumber(JsonValue& out) {
    const std::size_t start = mPos;
    if (mSource[mPos] == '-') ++mPos;
    if (AtEnd() || !IsDigit(mSource[mPos])) return false;
    // A leading zero stands alone; a digit after it is trailing text for the enclosing level.
    if (mSource[mPos] == '0')
      ++mPos;
    else
      SkipDigits();
    if (!AtEnd() && mSource[mPos] == '.') {
      ++mPos;
      if (!SkipDigits()) return false;
    }
    if (!AtEnd() && (mSource[mPos] == 'e' || mSource[mPos] == 'E')) {
      ++mPos;
      if (!AtEnd() && (mSource[mPos] == '+' || mSource[mPos] == '-')) ++mPos;
      if (!SkipDigits()) return false;
    }
    out.kind = JsonKind::Number;
    out.number = ToDouble(mSource.substr(start, mPos - start));
    return true;
  }

  // Reads the four hexadecimal digits after a backslash-u.
  bool ReadHex4(std::uint32_t& value) {
    // The cursor never passes the end, so the subtraction cannot wrap, and the four reads below
    // stay inside the text.
    if (mSource.size() - mPos < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigitValue(mSource[mPos++]);
      if (digit < 0) return false;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return true;
  }

  // Code points above 0xFFFF arrive as two escapes, a high surrogate followed by a low one; either
  // alone is refused. For D83D and DE00 the sum below is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
  bool ParseCodePointEscape(std::string& out) {
    std::uint32_t high = 0;
    if (!ReadHex4(high)) return false;
    if (high >= 0xDC00 && high <= 0xDFFF) return false;
    if (high < 0xD800 || high > 0xDBFF) {
      iplug::AppendUtf8(out, high);
      return true;
    }
    // Six bytes are the backslash, the u and four digits of the second escape; testing the length
    // first keeps both index reads in range.
    if (mSource.size() - mPos < 6 || mSource[mPos] != '\\' || mSource[mPos + 1] != 'u') return false;
    mPos += 2;
    std::uint32_t low = 0;
    if (!ReadHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    iplug::AppendUtf8(out, 0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00));
    return true;
  }

  const std::string& mSource;
  std::size_t mPos = 0;
};

} // namespace

// Returns a pointer into this value, so it is valid only while the value lives and its members are
// not changed.
const JsonValue* JsonValue::Find(const std::string& key) const {
  if (kind != JsonKind::Object) return nullptr;
  for (const JsonMember& member : members) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

std::optional<JsonValue> ParseJson(const std::string& text) {
  JsonReader reader(text);
  JsonValue value;
  if (!reader.ParseValue(value, 0)) return std::nullopt;
  // ParseValue skips blanks only in front of a value. Those behind the root are skipped here, and
  // anything left after them, as in "1 2" or "01", makes the whole text unacceptable.
  reader.SkipWhitespace();
  if (!reader.AtEnd()) return std::nullopt;
  return value;
}

// Escapes what ParseString would refuse or misread: quotes, backslashes and control characters.
// Other bytes, including those from 0x80 up, are copied unchanged.
std::string JsonQuote(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // Two hexadecimal digits suffice below 0x20: byte 0x1F gives 1 and f, written as 001f
        // after the backslash-u. The unsigned copy keeps bytes from 0x80 up out of this branch.
        if (byte < 0x20) {
          quoted += "\\u00";
          quoted += kHex[byte >> 4];
          quoted += kHex[byte & 0x0F];
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

} // namespace pelloquine::updates
