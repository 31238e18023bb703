// A small, strict JSON reader for the update feed and its cache, and the matching string quoting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelloquine::updates {

enum class JsonKind : std::int32_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

struct JsonMember;

// One parsed value; only the fields of its kind are set. Object members keep document order and
// duplicate keys.
struct JsonValue {
  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  double number = 0.0;
  std::string text; // UTF-8 bytes as decoded; may hold 0 bytes
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  // The value of the first member named exactly `key`, or null when there is none or this is no object.
  const JsonValue* Find(const std::string& key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// Parses the whole text as one value (RFC 8259; nesting at most 8 levels below the root; bytes of
// 0x80 and above taken unchecked). Empty when the text is not acceptable. Independent of the locale.
std::optional<JsonValue> ParseJson(const std::string& text);

// The JSON string literal for `text`, quotation marks included; ParseJson reads back the same bytes.
std::string JsonQuote(const std::string& text);

} // namespace pelloquine::updates
