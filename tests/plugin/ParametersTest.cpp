// The 19 parameters as declared: order, names, defaults, ranges, shapes and display texts.
#include "DelayFixture.h"

#include <string>

namespace {

// GetDisplay writes into its last argument, so this wraps it for use inside an expectation. With
// normalized set, value is read as the host's 0 to 1 position: 1.0 for High Cut means 20000 and
// gives "Off".
std::string Display(const iplug::IParam& param, double value, bool normalized = false) {
  std::string text;
  param.GetDisplay(value, normalized, text);
  return text;
}

} // namespace

TEST_F(DelayTest, DeclaresNineteenParametersInOrderWithTheirRangesAndDefaults) {
  struct Row {
    const char* name;
    double defaultValue, min, max;
    const char* label;
    // The row number is the parameter index, so a new parameter needs its row at the same place. A
    // row left out would leave a null name at the end of the table.
    bool stepped;
  } rows[kNumParams] = {
      {"Bypass", 0, 0, 1, "", true},
      {"Time L", 500, 1, 2000, "ms", false},
      {"Time R", 500, 1, 2000, "ms", false},
      {"Note L", 13, 0, 18, "", true},
      {"Note R", 13, 0, 18, "", true},
      {"Sync", 1, 0, 1, "", true},
      {"Link", 1, 0, 1, "", true},
      {"Feedback", 30, 0, 95, "%", false},
      {"Ping Pong", 0, 0, 1, "", true},
      {"Drive", 0, -18, 18, "dB", false},
      {"Low Cut", 20, 20, 2000, "Hz", false},
      {"High Cut", 20000, 1000, 20000, "Hz", false},
      {"Wobble", 100, 0, 200, "%", false},
      {"Width", 0, -100, 100, "", false},
      {"Tap", 0, 0, 1, "", true},
      {"Duck", 0, 0, 24, "dB", false},
      {"Duck Release", 400, 50, 2000, "ms", false},
      {"Mix", 100, 0, 100, "%", false},
      {"Output", 0, -24, 24, "", false},
  };
  // This must stop the test on a mismatch, since the loop below asks for parameters by index up to
  // kNumParams.
  ASSERT_EQ(delay->NParams(), kNumParams);
  for (int i = 0; i < kNumParams; ++i) {
    const iplug::IParam& p = *delay->GetParam(i);
    EXPECT_STREQ(p.GetName(), rows[i].name) << i;
    EXPECT_EQ(p.Value(), rows[i].defaultValue) << rows[i].name;
    EXPECT_EQ(p.GetMin(), rows[i].min) << rows[i].name;
    EXPECT_EQ(p.GetMax(), rows[i].max) << rows[i].name;
    // Output declares no label because its display text already carries the unit, as in "+3.0 dB".
    EXPECT_STREQ(p.GetDeclaredLabel(), rows[i].label) << rows[i].name;
    EXPECT_EQ(p.GetStepped(), rows[i].stepped) << rows[i].name;
    EXPECT_STREQ(p.GetGroup(), "") << rows[i].name;
  }
}

// The cases sit on both sides of each switch in wording: Low Cut shows "Off" at 20 but "21" at 21.
// Output is rounded to one decimal before its sign is chosen, so 0.04 gives "0.0 dB" without a
// sign and 0.05 gives "+0.1 dB".
TEST_F(DelayTest, ShowsDisplayTextsAndTheOutputRule) {
  struct Case {
    int param;
    double value;
    const char* text;
  } cases[] = {
      {kNoteL, 13, "1/4"},           {kNoteL, 18, "Whole"},      {kNoteR, 0, "1/64T"},
      {kNoteR, 3, "1/64D"},          {kLowCut, 20, "Off"},       {kLowCut, 21, "21"},
      {kHighCut, 20000, "Off"},      {kHighCut, 19999, "19999"}, {kDuck, 0, "Off"},
      {kDuck, 0.1, "0.1"},           {kSync, 1, "on"},           {kBypass, 0, "off"},
      {kOutput, 0.04, "0.0 dB"},     {kOutput, -0.04, "0.0 dB"}, {kOutput, 0.05, "+0.1 dB"},
      {kOutput, -24, "-24.0 dB"},    {kOutput, 24, "+24.0 dB"},  {kOutput, 3, "+3.0 dB"},
      {kOutput, -12.34, "-12.3 dB"}, {kTimeL, 250.875, "250.9"}, {kFeedback, 95, "95.0"},
      {kWidth, -100, "-100"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Display(*delay->GetParam(c.param), c.value), c.text)
        << delay->GetParam(c.param)->GetName() << " " << c.value;

  std::string text;
  // Rounding a small negative value could leave a minus sign on the zero; the text must not show
  // "-0.0 dB".
  OutputGainDisplay(-0.049, text);
  EXPECT_EQ(text, "0.0 dB");
}

TEST_F(DelayTest, ShapesMapTheHostRangeAsDeclared) {
  // The time range is cubic: 1 + 1999 * 0.5^3 = 250.875.
  EXPECT_EQ(delay->GetParam(kTimeL)->FromNormalized(0.5), 250.875);
  // The cut-off range is logarithmic, so the middle is the geometric mean: 20 * sqrt(2000 / 20) =
  // 200.
  EXPECT_NEAR(delay->GetParam(kLowCut)->FromNormalized(0.5), 200.0, 1e-9);
  EXPECT_EQ(delay->GetParam(kHighCut)->FromNormalized(1.0), 20000.0);
  EXPECT_EQ(Display(*delay->GetParam(kHighCut), 1.0, true), "Off");
  EXPECT_NEAR(delay->GetParam(kDuckRelease)->FromNormalized(delay->GetParam(kDuckRelease)->ToNormalized(400)), 400,
              1e-9);
  EXPECT_EQ(delay->GetParam(kNoteL)->FromNormalized(13.0 / 18.0), 13.0);
}

TEST_F(DelayTest, TheHostSeesNotesAsListsOfNineteenAndSwitchesAsToggles) {
  component->initialize(host.Get());
  // The host gets one parameter more than the plug-in declares; it sits at index 19 with an id far
  // outside the declared range.
  ASSERT_EQ(controller->getParameterCount(), 20);
  Steinberg::Vst::ParameterInfo info{};
  controller->getParameterInfo(kNoteL, info);
  // A step count is the number of gaps between values: 19 notes give 18, a switch gives 1 and a
  // continuous parameter 0.
  EXPECT_EQ(info.stepCount, 18);
  EXPECT_TRUE(info.flags & Steinberg::Vst::ParameterInfo::kIsList);
  controller->getParameterInfo(kSync, info);
  EXPECT_EQ(info.stepCount, 1);
  EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 1.0);
  controller->getParameterInfo(kLowCut, info);
  EXPECT_EQ(info.stepCount, 0);
  EXPECT_EQ(info.units[0], u'H'); // the unit, although the default shows "Off"
  controller->getParameterInfo(19, info);
  EXPECT_EQ(info.id, 65536u);
}

TEST_F(DelayTest, NoteDivisionsAreOrderedByLength) {
  // The comparison is strict, so two divisions of equal length fail as well as two in the wrong
  // order.
  for (int row = 1; row < kNumNoteDivisions; ++row)
    EXPECT_LT(NoteDivisions[row - 1].beats, NoteDivisions[row].beats) << NoteDivisions[row].name;
  EXPECT_STREQ(NoteDivisions[kDefaultNoteDivision].name, "1/4");
  // Beats are counted in quarter notes.
  EXPECT_EQ(NoteDivisions[kDefaultNoteDivision].beats, 1.0);
}
