// Typed numbers: the parser's reading of free text, and applying a typed value as one host edit
// that every control bound to the parameter shows at once.
#include "ControlsTestPlug.h"
#include "IControls.h"
#include "TypedValue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace controls_test {
namespace {

using namespace pelloquine::controls::typed_value;
using iplug::igraphics::IRECT;
using iplug::igraphics::IVKnobControl;

// Unless a case sets its own range, the result is clamped to -24..24, so an expected 24 can stand
// for a larger number that was read correctly. An empty `expected` means the parser must return
// nothing rather than 0.
struct ParseCase {
  std::string_view text;
  std::optional<double> expected;
  bool kilo = false;
  double min = -24, max = 24;
};

TEST(ParseTypedValue, ReadsNumbersAsPeopleTypeThem) {
  // Reading stops at the first character that cannot continue the number: "1e3" gives 1 because
  // exponents are not read, and "1,000" gives 1 because the comma is a decimal mark. The kilo
  // suffix applies before the clamp, so "2k" becomes 2000 and then 24 in the default range. The
  // two-character view of "12345" must give 12; reading past its end would give 24.
  const ParseCase cases[] = {
      {"  -12.5 dB", -12.5},
      {"\xE2\x88\x92"
       "3",
       -3},
      {"- 3", -3},
      {"+7", 7},
      {"1,5", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"5.x", 5},
      {"1.2.3", 1.2},
      {" 250ms", 24},
      {"\t\n\v\f\r7", 7},
      {"1e3", 1},
      {"1,000", 1},
      {"99", 24},
      {"-99", -24},
      {"2k", 2},
      {"2k", 24, true},
      {"2k", 2000, true, 0, 1e6},
      {"2 K", 2000, true, 0, 1e6},
      {"-1.5k", -1500, true, -1e6, 1e6},
      {std::string_view("12345", 2), 12},
      // No number: nothing at all.
      {".", std::nullopt},
      {".x", std::nullopt},
      {"+", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"--5", std::nullopt},
      {"k", std::nullopt, true},
      // Bytes of 0x80 and above are neither blanks nor digits, and a cut-off minus sign is no sign.
      {"\xC2\xA0"
       "5",
       std::nullopt},
      {"\xA0"
       "5",
       std::nullopt},
      {"\xB2", std::nullopt},
      {"\xFF"
       "5",
       std::nullopt},
      {"\xE2\x88", std::nullopt},
      {"5\xC2\xA0"
       "dB",
       5},
  };
  for (const ParseCase& c : cases) {
    const std::optional<double> value = ParseTypedValue(c.text, c.min, c.max, c.kilo);
    // Stops the test on a mismatch, so `*c.expected` below is dereferenced only when it holds a
    // value.
    ASSERT_EQ(value.has_value(), c.expected.has_value()) << "'" << c.text << "'";
    if (value) {
      EXPECT_DOUBLE_EQ(*value, *c.expected) << "'" << c.text << "'";
    }
  }
}

TEST(ParseTypedValue, AnEndlessNumberIsClampedNotInfinite) {
  // 400 nines exceed the largest double, about 1.8e308, so the plain value would be infinity; the
  // result must still be the nearer bound.
  const std::string digits(400, '9');
  EXPECT_EQ(ParseTypedValue(digits, 0, 2000, false), 2000.0);
  EXPECT_EQ(ParseTypedValue("-" + digits, -24, 24, false), -24.0);
}

class ApplyTyped : public ControlsTest {
protected:
  IVKnobControl* mKnob = Attach(new IVKnobControl(IRECT(100, 100, 152, 152), kFeedback));
  IVKnobControl* mOtherKnob = Attach(new IVKnobControl(IRECT(200, 100, 252, 152), kFeedback));
  IVKnobControl* mNoteKnob = Attach(new IVKnobControl(IRECT(300, 100, 352, 152), kNoteL));
};

TEST_F(ApplyTyped, SetsTheParameterInOneGestureAndEveryBoundControlShowsIt) {
  // A frame runs first so that the dirty check at the end concerns the edit, not the freshly
  // attached knob.
  mGraphics.TickFrame();
  EXPECT_TRUE(ApplyTypedValue(mKnob, kFeedback, "99", false));
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 95);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 7", "perform 7 95.00", "end 7"}));
  EXPECT_DOUBLE_EQ(mKnob->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(mOtherKnob->GetValue(), 1.0);
  EXPECT_TRUE(mOtherKnob->IsDirty());

  // The knob passed in is bound to kFeedback, yet kDrive changes: the index argument picks the
  // parameter, not the control's own binding.
  EXPECT_TRUE(ApplyTypedValue(mKnob, kDrive,
                              "\xE2\x88\x92"
                              "12,5 dB",
                              false));
  EXPECT_DOUBLE_EQ(mPlug.Value(kDrive), -12.5);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 9", "perform 9 -12.50", "end 9"}));
}

TEST_F(ApplyTyped, ControlsShowTheValueAsTheParameterHoldsIt) {
  // Note L is a list of 19: 3.6 becomes row 4, and the knob shows row 4, not 3.6.
  EXPECT_TRUE(ApplyTypedValue(mKnob, kNoteL, "3.6", false));
  EXPECT_DOUBLE_EQ(mPlug.Value(kNoteL), 4);
  // Rows count from 0 to 18, so row 4 is 4/18, about 0.222; an unrounded 3.6 would show as 0.2.
  EXPECT_DOUBLE_EQ(mNoteKnob->GetValue(), 4.0 / 18.0);
}

TEST_F(ApplyTyped, TextWithoutANumberOrABadIndexChangesNothing) {
  mPlug.TakeHostLog();
  // The cast gives the null entry the same type as the literals, which the braced list needs to
  // deduce its element type.
  for (const char* text : {"abc", "", "-", ",", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(ApplyTypedValue(mKnob, kFeedback, text, false)) << (text ? text : "null");
  // kNumParams is the first index past the end, the closest bad value above the range.
  for (int index : {-1, static_cast<int>(kNumParams), 1000})
    EXPECT_FALSE(ApplyTypedValue(mKnob, index, "5", false)) << index;
  EXPECT_FALSE(ApplyTypedValue(nullptr, kFeedback, "5", false));
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 30);
  EXPECT_TRUE(mPlug.TakeHostLog().empty());
  EXPECT_DOUBLE_EQ(mKnob->GetValue(), 30.0 / 95.0);
}

} // namespace
} // namespace controls_test
