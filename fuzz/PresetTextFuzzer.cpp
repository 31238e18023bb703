// Feeds arbitrary bytes to the preset text reader and the base64 decoder, as a preset file may.
#include "Base64.h"
#include "PresetText.h"

#include <cstdlib>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::istringstream in(text);
  PresetRecord record;
  std::string error;
  const bool parsed = ParsePresetText(kPresetFileFormat, in, record, error, "fuzz");
  if (parsed && record.state.empty()) std::abort(); // a parsed preset always has state bytes

  std::vector<uint8_t> decoded;
  if (DecodeBase64(text, decoded) && EncodeBase64(decoded).size() != text.size())
    std::abort(); // strict: only texts of the canonical length decode

  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<uint8_t> roundTrip;
  if (!DecodeBase64(EncodeBase64(bytes), roundTrip) || roundTrip != bytes) std::abort();
  return 0;
}
