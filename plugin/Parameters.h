// The plug-in's 19 parameters: indices, the note-division table and the Output display rule.
#pragma once

#include <string>

namespace iplug {
class IPlugAPIBase;
}

// The order is part of the state chunk and of preset files.
enum EParams {
  kBypass = 0,
  kTimeL,
  kTimeR,
  kNoteL,
  kNoteR,
  kSync,
  kLink,
  kFeedback,
  kPingPong,
  kDrive,
  kLowCut,
  kHighCut,
  kWobble,
  kWidth,
  kTap,
  kDuck,
  kDuckRelease,
  kMix,
  kOutput,
  kNumParams
};

struct NoteDivision {
  const char* name;
  double beats; // a quarter note is 1 beat
};

// The values of "Note L" and "Note R", ordered by length.
inline constexpr int kNumNoteDivisions = 19;
inline constexpr int kDefaultNoteDivision = 13; // "1/4"
inline constexpr NoteDivision NoteDivisions[kNumNoteDivisions] = {
    {"1/64T", 1.0 / 24}, {"1/64", 1.0 / 16},  {"1/32T", 1.0 / 12}, {"1/64D", 3.0 / 32}, {"1/32", 1.0 / 8},
    {"1/16T", 1.0 / 6},  {"1/32D", 3.0 / 16}, {"1/16", 1.0 / 4},   {"1/8T", 1.0 / 3},   {"1/16D", 3.0 / 8},
    {"1/8", 1.0 / 2},    {"1/4T", 2.0 / 3},   {"1/8D", 3.0 / 4},   {"1/4", 1.0},        {"1/2T", 4.0 / 3},
    {"1/4D", 3.0 / 2},   {"1/2", 2.0},        {"1/2D", 3.0},       {"Whole", 4.0},
};

// Switches count as on from 0.5.
inline bool SwitchIsOn(double value) { return value >= 0.5; }

// "0.0 dB" near zero, else the value with its sign and one decimal: "+3.0 dB", "-12.3 dB".
void OutputGainDisplay(double valueDb, std::string& text);

// Declares parameters 0 to 18 in index order with their display texts.
void DeclareParameters(iplug::IPlugAPIBase& plug);
