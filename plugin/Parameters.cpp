// Declaration of the 19 parameters and the Output display rule.
#include "Parameters.h"

#include "IPlugAPIBase.h"
#include "NumberFormat.h"
#include "OutputGain.h"

#include <cmath>

using iplug::IParam;

void OutputGainDisplay(double valueDb, std::string& text) {
  // Values that would round to zero get a fixed text, so that -0.04 does not show as "-0.0 dB".
  if (std::fabs(valueDb) < 0.05)
    text = "0.0 dB";
  else
    text = iplug::FormatFixed(valueDb, 1, true) + " dB";
}

namespace {

void OutputDisplayFunc(double value, std::string& text) { OutputGainDisplay(value, text); }

void InitNote(IParam& param, const char* name) {
  // The parameter's value is the row in NoteDivisions, so reordering the table changes what stored
  // values mean. The default row 13 is "1/4".
  param.InitEnum(name, kDefaultNoteDivision, kNumNoteDivisions);
  for (int row = 0; row < kNumNoteDivisions; ++row) param.SetDisplayText(row, NoteDivisions[row].name);
}

} // namespace

void DeclareParameters(iplug::IPlugAPIBase& plug) {
  // Dereferences the result, so the plug-in must already hold all its parameters.
  auto p = [&plug](int idx) -> IParam& { return *plug.GetParam(idx); };
  p(kBypass).InitBool("Bypass", false);
  // The cubic curve gives short times more of the knob's travel: the middle is 1 + 0.125 * 1999,
  // about 251 ms. Time R needs the same range and curve, because the link copy passes normalized
  // values.
  p(kTimeL).InitDouble("Time L", 500, 1, 2000, 0.1, "ms", 0, "", IParam::ShapePowCurve(3.0));
  p(kTimeR).InitDouble("Time R", 500, 1, 2000, 0.1, "ms", 0, "", IParam::ShapePowCurve(3.0));
  InitNote(p(kNoteL), "Note L");
  InitNote(p(kNoteR), "Note R");
  p(kSync).InitBool("Sync", true);
  p(kLink).InitBool("Link", true);
  p(kFeedback).InitDouble("Feedback", 30, 0, 95, 0.1, "%");
  p(kPingPong).InitBool("Ping Pong", false);
  p(kDrive).InitDouble("Drive", 0, -18, 18, 0.1, "dB");
  // Exponential, so equal travel is an equal frequency ratio: the middle is the square root of 20
  // * 2000, or 200 Hz.
  p(kLowCut).InitDouble("Low Cut", 20, 20, 2000, 1, "Hz", 0, "", IParam::ShapeExp());
  p(kLowCut).SetDisplayText(20, "Off");
  p(kHighCut).InitDouble("High Cut", 20000, 1000, 20000, 1, "Hz", 0, "", IParam::ShapeExp());
  // "Off" sits at the open end of each filter: the top here, the bottom for Low Cut.
  p(kHighCut).SetDisplayText(20000, "Off");
  p(kWobble).InitDouble("Wobble", 100, 0, 200, 1, "%");
  p(kWidth).InitDouble("Width", 0, -100, 100, 1);
  p(kTap).InitBool("Tap", false);
  p(kDuck).InitDouble("Duck", 0, 0, 24, 0.1, "dB");
  p(kDuck).SetDisplayText(0, "Off");
  p(kDuckRelease).InitDouble("Duck Release", 400, 50, 2000, 1, "ms", 0, "", IParam::ShapeExp());
  p(kMix).InitDouble("Mix", 100, 0, 100, 1, "%");
  // The unit label stays empty because the display function adds " dB" itself.
  p(kOutput).InitDouble("Output", 0, kOutputGainMinDb, kOutputGainMaxDb, 0.1, "", 0, "", IParam::ShapeLinear(),
                        IParam::kUnitCustom, OutputDisplayFunc);
}
