// The presets built into the module, kept as preset texts and turned into records on first use.
#include "FactoryPresets.h"

#include "PresetText.h"

#include <algorithm>
#include <sstream>

// Version-2 state chunks: accent "DAW color", editor 1000 x 456, the preset's name, not modified,
// parameters 0 to 17 ("Output" is left out so loading one keeps the output gain), input mode auto.
const std::array<std::string_view, 2> kFactoryPresetTexts{
    "Quellmoor-delay preset 1\n"
    "name=Ping and pong\n"
    "state=MVNNUQIAAAAFAAAA6AMAAMgBAAANAAAAUGluZyBhbmQgcG9uZwAAAAASAAAAAAAAAAAAAAAAAAAAAHCIQAIAAAAAQH9AAAAAAAAAHEAAAAAA"
    "AAAqQAAAAAAAAPA/AAAAAAAA8D8UzPfIJO8tQAAAAAAAAPA/VVl2hEA1EUCIDPuV2Qx7QF317F0fgbZA5t/3OVFYZUAAAAAAAAAAAAAAAAAAAAAA"
    "1JdWrMspAED+//////94QAAAAAAAAFlAAAAAAAAAAAAAAAAA\n",
    "Quellmoor-delay preset 1\n"
    "name=Warm and wide delay\n"
    "state=MVNNUQIAAAAFAAAA6AMAAMgBAAATAAAAV2FybSBhbmQgd2lkZSBkZWxheQAAAAASAAAAAAAAAAAAAAAAAAAAAHCIQAIAAAAAQH9AAAAAAAAA"
    "KkAAAAAAAAAqQAAAAAAAAPA/AAAAAAAA8D/r1ZlgTRs7QAAAAAAAAAAA/BS33QMBKECT+qSDoHZmQAEAAAAAlLFAjfIG4yufXkAX0gqri+lIQAAA"
    "AAAAAAAA4pxIhnxYCkD+//////94QAAAAAAAAFlAAAAAAAAAAAAAAAAA\n",
};

std::vector<PresetRecord> BuildFactoryPresets() {
  constexpr std::string_view kLabel = "factory preset";
  std::vector<PresetRecord> presets;
  for (const std::string_view text : kFactoryPresetTexts) {
    std::istringstream in{std::string(text)};
    PresetRecord record;
    std::string ignoredError;
    if (ParsePresetText(kPresetFileFormat, in, record, ignoredError, kLabel) && !record.name.empty())
      presets.push_back(std::move(record));
  }
  std::sort(presets.begin(), presets.end(),
            [](const PresetRecord& a, const PresetRecord& b) { return a.name < b.name; });
  return presets;
}

const std::vector<PresetRecord>& FactoryPresets() {
  static const std::vector<PresetRecord> presets = BuildFactoryPresets();
  return presets;
}

std::vector<std::string> FactoryPresetNames() {
  std::vector<std::string> names;
  for (const PresetRecord& preset : FactoryPresets()) names.push_back(preset.name);
  return names;
}
