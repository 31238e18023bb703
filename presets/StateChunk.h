// The plug-in's saved state as bytes: the layout written into host projects and preset files, and its reader.
//
// Little-endian int32 and IEEE-754 doubles, no padding. Version 3 layout, n = name length:
//   0 magic "QMS1" | 4 version | 8 accent | 12 editor width | 16 editor height | 20 n | 24 name
//   24+n modified | 28+n count | 32+n values | 184+n bypass | 188+n input mode | 192+n bypass
//   196+n factory | 200+n bypass
// A copy of the host-bypass flag follows the last field of every version, where the host's
// restore expects it behind the position the reader returns.
#pragma once

#include "EditorGeometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int32_t kStateMagic = 0x514D5331; // "QMS1"
inline constexpr int32_t kStateVersion = 3;
inline constexpr int kStateParamCount = 19;
inline constexpr int32_t kAccentCount = 6;
inline constexpr int32_t kInputModeCount = 3;

// What the writer stores. `values` are the plain parameter values in index order; their count
// is stored with them (the factory presets hold 18, leaving "Output" out).
struct StateChunkFields {
  int32_t accentIndex = 0;
  int32_t editorWidth = kEditorWidth;
  int32_t editorHeight = kEditorHeight;
  std::string presetName; // written up to its first zero byte
  bool presetModified = false;
  std::vector<double> values;
  bool hostBypass = false;
  int32_t inputMode = 0;
  bool presetIsFactory = false;
};

// Appends a chunk of the given version (1 to 3) to `out`.
void WriteStateChunk(const StateChunkFields& fields, std::vector<uint8_t>& out, int32_t version = kStateVersion);

// What the reader found, already made safe to apply: accent, editor size and input mode are
// brought into range, and a parameter value that is missing or not finite is left empty (the
// parameter takes its default).
struct StateChunkContents {
  int32_t version = 1; // 1 to 3: older versions read as 1, newer ones as 3
  int32_t accentIndex = 0;
  int32_t editorWidth = 0; // as stored, or 1000 x 456 when a positive size has the wrong aspect
  int32_t editorHeight = 0;
  std::string presetName;
  bool presetModified = false;
  std::array<std::optional<double>, kStateParamCount> values{};
  std::optional<int32_t> inputMode; // empty for version 1 or when the field is cut off
  bool presetIsFactory = false;
  // Behind the last field read (a host-bypass copy sits there), or -1 when the values are cut
  // short: then only the header fields and the values before the cut were read.
  int64_t position = -1;
};

// Reads a chunk that starts at `start`. Empty when the bytes there are not this layout (no magic,
// a cut or damaged header, a negative name length or count): the caller then reads them as the
// framework's plain parameter list from `start`.
std::optional<StateChunkContents> ReadStateChunk(std::span<const uint8_t> bytes, int64_t start);
