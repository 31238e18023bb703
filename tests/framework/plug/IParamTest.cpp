// Parameter mapping, constraint, display and text parsing.
#include "IParam.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using iplug::IParam;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The sample parameters cover power, exponential and linear curves, stepped kinds, fixed texts at
// either end of a range, and a custom display function.
struct Params {
  IParam timeL, lowCut, highCut, duck, width, note, sync, output;
  Params() {
    timeL.InitDouble("Time L", 500, 1, 2000, 0.1, "ms", 0, "", IParam::ShapePowCurve(3.0));
    lowCut.InitDouble("Low Cut", 20, 20, 2000, 1, "Hz", 0, "", IParam::ShapeExp());
    lowCut.SetDisplayText(20, "Off");
    highCut.InitDouble("High Cut", 20000, 1000, 20000, 1, "Hz", 0, "", IParam::ShapeExp());
    highCut.SetDisplayText(20000, "Off");
    duck.InitDouble("Duck", 0, 0, 24, 0.1, "dB");
    duck.SetDisplayText(0, "Off");
    width.InitDouble("Width", 0, -100, 100, 1);
    // 19 entries give the values 0 to 18, with 13 as the default.
    note.InitEnum("Note L", 13, 19);
    for (int i = 0; i < 19; ++i) note.SetDisplayText(i, std::string("n").append(std::to_string(i)).c_str());
    sync.InitBool("Sync", true);
    // The function cuts the value to an int, so 3.0 reads "custom 3".
    output.InitDouble(
        "Output", 0, -24, 24, 0.1, "", 0, "", IParam::ShapeLinear(), IParam::kUnitCustom,
        [](double value, std::string& out) { out = std::string("custom ").append(std::to_string(int(value))); });
  }
};

// With normalized set, value is a position from 0 to 1 and not a plain parameter value.
std::string Display(const IParam& param, double value, bool normalized = false) {
  std::string text;
  param.GetDisplay(value, normalized, text);
  return text;
}

} // namespace

TEST(IParam, NormalizedEndsAreExactAndShapesFollowTheirFormulas) {
  Params p;
  // The ends are compared exactly because the text "Off" belongs to exactly 20000. A rounding
  // error in the exponential curve would show a number there instead.
  EXPECT_EQ(p.highCut.FromNormalized(1.0), 20000.0);
  EXPECT_EQ(Display(p.highCut, 1.0, true), "Off");
  EXPECT_EQ(p.highCut.FromNormalized(0.0), 1000.0);
  EXPECT_EQ(p.highCut.ToNormalized(20000.0), 1.0);
  EXPECT_EQ(p.lowCut.ToNormalized(20.0), 0.0);
  // The power curve gives 1 + 1999 * 0.5^3 = 250.875.
  EXPECT_EQ(p.timeL.FromNormalized(0.5), 250.875);
  // The exponential curve gives 20 * (2000 / 20)^0.5 = 200, the geometric middle of the range.
  EXPECT_NEAR(p.lowCut.FromNormalized(0.5), 200.0, 1e-9);
  EXPECT_NEAR(p.timeL.ToNormalized(250.875), 0.5, 1e-12);
  EXPECT_NEAR(p.timeL.FromNormalized(p.timeL.ToNormalized(500.0)), 500.0, 500.0 * 1e-12);
  EXPECT_EQ(p.width.FromNormalized(0.25), -50.0);
  // Beyond the ends and NaN.
  EXPECT_EQ(p.timeL.FromNormalized(-3.0), 1.0);
  EXPECT_EQ(p.timeL.FromNormalized(7.0), 2000.0);
  // NaN has no nearest end, so it yields the default of 500.
  EXPECT_EQ(p.timeL.FromNormalized(kNaN), 500.0);
}

TEST(IParam, ConstrainSnapsOnlySteppedParametersAndNeverYieldsNaN) {
  Params p;
  // Width and Duck were declared with steps of 1 and 0.1 yet keep all their digits, as that step
  // only shapes the display. Enum and bool values do snap: 12.5 becomes 13, and 40 is held at the
  // last entry, 18.
  struct Case {
    const IParam* param;
    double in, out;
  } cases[] = {
      {&p.width, 49.82457483318665, 49.82457483318665},
      {&p.duck, 14.967077522514991, 14.967077522514991},
      {&p.width, kNaN, 0.0},
      {&p.timeL, kNaN, 500.0},
      {&p.width, kInf, 100.0},
      {&p.width, -kInf, -100.0},
      {&p.note, 12.5, 13.0},
      {&p.note, -0.5, 0.0},
      {&p.note, 40.0, 18.0},
      {&p.sync, 0.5, 1.0},
      {&p.sync, 0.49, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.param->Constrain(c.in), c.out) << c.param->GetName() << " " << c.in;

  // Set must constrain as well, otherwise a NaN would stay stored as the current value.
  p.width.Set(kNaN);
  EXPECT_EQ(p.width.Value(), 0.0);
}

TEST(IParam, DisplayUsesExactTextsThenTheNumberWithStepDecimals) {
  Params p;
  // The step decides the decimals: 0.1 shows one, 1 shows none. 20.000001 misses the exact match
  // for "Off" and prints as "20". Halves round away from zero, so 12.5 gives "13" and -12.5 gives
  // "-13", and -0.4 becomes "0" without a minus sign.
  struct Case {
    const IParam* param;
    double value;
    const char* text;
  } cases[] = {
      {&p.lowCut, 20.0, "Off"}, {&p.lowCut, 21.0, "21"}, {&p.lowCut, 20.000001, "20"}, {&p.highCut, 20000.0, "Off"},
      {&p.duck, 0.0, "Off"},    {&p.duck, 0.1, "0.1"},   {&p.duck, 0.04, "0.0"},       {&p.width, -0.4, "0"},
      {&p.width, -12.5, "-13"}, {&p.width, 12.5, "13"},  {&p.timeL, 250.875, "250.9"}, {&p.note, 13.0, "n13"},
      {&p.sync, 1.0, "on"},     {&p.sync, 0.0, "off"},   {&p.output, 3.0, "custom 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Display(*c.param, c.value), c.text) << c.param->GetName() << " " << c.value;
}

TEST(IParam, LabelDisappearsOnlyWhileADisplayTextReplacesTheNumber) {
  Params p;
  std::string text;
  p.duck.Set(0.5);
  EXPECT_STREQ(p.duck.GetLabel(), "dB");
  p.duck.GetDisplayWithLabel(text);
  EXPECT_EQ(text, "0.5 dB");
  p.duck.Set(0.0);
  // The label follows the current value: at 0 the text "Off" stands in for the number, and "Off
  // dB" would make no sense. The declared label stays the same throughout.
  EXPECT_STREQ(p.duck.GetLabel(), "");
  p.duck.GetDisplayWithLabel(text);
  EXPECT_EQ(text, "Off");
  EXPECT_STREQ(p.duck.GetDeclaredLabel(), "dB");
}

TEST(IParam, TextToValueAcceptsDisplayTextsAndLeadingNumbers) {
  Params p;
  // Parsing stops where the number ends: "5e" is read as 5 and then raised to the minimum of 20,
  // while "1e999" ends at the maximum of 100. Typed numbers are not rounded to the step, as -12.5
  // shows. Note and Sync accept their texts alone, so "4" is refused although 4 is a valid entry.
  struct Case {
    const IParam* param;
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {&p.lowCut, "Off", true, 20.0},   {&p.lowCut, "440 Hz", true, 440.0}, {&p.lowCut, " +1e3", true, 1000.0},
      {&p.lowCut, "5e", true, 20.0},    {&p.width, "-12.5", true, -12.5},   {&p.width, ".5", true, 0.5},
      {&p.width, "1e999", true, 100.0}, {&p.width, "abc", false, 0.0},      {&p.width, "", false, 0.0},
      {&p.width, "-", false, 0.0},      {&p.width, "nan", false, 0.0},      {&p.note, "n4", true, 4.0},
      {&p.note, "4", false, 0.0},       {&p.sync, "on", true, 1.0},         {&p.sync, "yes", false, 0.0},
  };
  for (const auto& c : cases) {
    double value = 0.0;
    EXPECT_EQ(c.param->StringToValue(c.text, value), c.ok) << c.param->GetName() << " '" << c.text << "'";
    // The output value is checked only after a success; what a refused text leaves in it is not
    // specified here.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.param->GetName() << " '" << c.text << "'";
    }
  }
}

TEST(IParam, NumbersIgnoreTheProcessLocale) {
  const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8"};
  const char* chosen = nullptr;
  // setlocale returns null for a locale that is not installed, so the first one that can be set is
  // used.
  for (const char* name : locales)
    if (std::setlocale(LC_ALL, name)) {
      chosen = name;
      break;
    }
  if (!chosen) GTEST_SKIP() << "no locale with a decimal comma installed";
  Params p;
  double value = 0.0;
  EXPECT_EQ(Display(p.duck, 2.5), "2.5");
  EXPECT_TRUE(p.width.StringToValue("2.5", value));
  EXPECT_EQ(value, 2.5);
  // The locale belongs to the whole process and would carry over into later tests. The checks
  // above are EXPECTs, so a failing one still reaches this line.
  std::setlocale(LC_ALL, "C");
}

TEST(IParam, DisplayTextsAreCutAtAUtf8Boundary) {
  IParam param;
  param.InitBool("Switch", false, "", 0, "", "off", "");
  // 30 ASCII bytes, then a two-byte character that would end at byte 32.
  const std::string text = std::string(30, 'a') + "\xC3\xA9";
  param.SetDisplayText(0.0, text.c_str());
  double value = 0.0;
  // The added text sits at index 2, behind the two that InitBool made. Keeping 31 bytes would
  // leave 0xC3 without its continuation byte, so the whole character goes and 30 bytes remain.
  EXPECT_STREQ(param.GetDisplayTextAtIdx(2, &value), std::string(30, 'a').c_str());
}
