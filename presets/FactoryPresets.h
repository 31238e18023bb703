// The presets built into the module, kept as preset texts and turned into records on first use.
#pragma once

#include "PresetRecord.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// "Ping and pong" and "Warm and wide delay" as preset texts, in that order.
extern const std::array<std::string_view, 2> kFactoryPresetTexts;

// Parses the texts into records sorted by name; a text that fails or has no name is dropped.
std::vector<PresetRecord> BuildFactoryPresets();

// Built once, on the first call from any thread; lives until the module unloads.
const std::vector<PresetRecord>& FactoryPresets();

std::vector<std::string> FactoryPresetNames();
