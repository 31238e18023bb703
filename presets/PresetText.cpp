// The preset text (header, name and base64 state lines): writing it, and reading it from a stream or a file.
#include "PresetText.h"

#include "Base64.h"
#include "PlatformFiles.h"
#include "Utf8Paths.h"

#include <algorithm>
#include <sstream>

namespace {

// Both keys are matched byte for byte, so a line such as "Name=x" or " name=x" counts as unknown
// and is skipped.
constexpr std::string_view kNameKey = "name";
constexpr std::string_view kStateKey = "state";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

void DropTrailingCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

} // namespace

std::string StoredPresetName(std::string_view name) {
  std::string stored(name);
  // Only line breaks would damage the text. An '=' may stay, because the reader splits at the
  // first one. "A\r\nB" is stored with two spaces, as each byte is replaced on its own.
  std::replace_if(
      stored.begin(), stored.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return stored;
}

std::string MakePresetText(const PresetFileFormat& format, std::string_view name, std::span<const uint8_t> state) {
  std::string text(format.header);
  text += '\n';
  text += kNameKey;
  text += '=';
  text += StoredPresetName(name);
  text += '\n';
  text += kStateKey;
  text += '=';
  text += EncodeBase64(state);
  text += '\n';
  return text;
}

bool ParsePresetText(const PresetFileFormat& format, std::istream& in, PresetRecord& record, std::string& error,
                     std::string_view label) {
  std::string line;
  // The stream may arrive already failed: ReadPresetFile sets failbit when it could not get the
  // contents, and that ends in the same "not a preset" error as a wrong header.
  if (!in.fail()) {
    std::getline(in, line);
    if (!in.fail()) {
      DropTrailingCr(line);
      if (line.starts_with(kUtf8ByteOrderMark)) line.erase(0, kUtf8ByteOrderMark.size());
    }
  }
  if (in.fail() || line != format.header) {
    error = "not an " + std::string(format.product) + " preset: " + std::string(label);
    return false;
  }

  record.Clear();
  bool readable = false;
  // Lines without '=' and unknown keys are skipped. For a repeated key the last line wins, so a
  // damaged second state line makes the preset unreadable even after a good first one.
  while (std::getline(in, line)) {
    DropTrailingCr(line);
    const size_t equals = line.find('=');
    // Splitting at the first '=' keeps later ones in the value, which base64 padding and names
    // like "a=b" rely on.
    if (equals == std::string::npos) continue;
    const std::string_view key = std::string_view(line).substr(0, equals);
    const std::string_view value = std::string_view(line).substr(equals + 1);
    if (key == kNameKey)
      record.name = value;
    else if (key == kStateKey)
      readable = DecodeBase64(value, record.state) && !record.state.empty();
  }
  if (!readable) {
    error = "the preset has no readable state: " + std::string(label);
    return false;
  }
  return true;
}

bool ReadPresetFile(const PresetFileFormat& format, const std::filesystem::path& path, PresetRecord& record,
                    std::string& error) {
  const std::string label = Utf8FromPath(path.filename());
  std::istringstream in;
  if (auto contents = iplug::ReadSmallFile(path, kMaxPresetFileBytes))
    in.str(std::move(*contents));
  else
    in.setstate(std::ios::failbit);

  if (!ParsePresetText(format, in, record, error, label)) return false;
  // The name and path are set only after parsing, because ParsePresetText clears the whole record
  // once the header matches.
  if (record.name.empty()) record.name = Utf8FromPath(path.stem());
  record.path = path;
  return true;
}
