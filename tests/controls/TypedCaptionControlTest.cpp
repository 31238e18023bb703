// The value caption: what it shows, its brightening under the mouse, and the typed-value entry it
// opens, driven through the editor's own dispatch.
#include "ControlsTestPlug.h"
#include "IControls.h"
#include "TypedCaptionControl.h"

#include <gtest/gtest.h>

#include <string>

namespace controls_test {
namespace {

using namespace iplug::igraphics;
using pelloquine::controls::typed_value::TypedCaptionControl;

const IText kCaptionText(12.5f, IColor(107, 250, 250, 250), "Roboto-Regular");
const IText kEntryText = IText(12.5f, kWhite, "Roboto-Regular").WithTEColors(IColor(255, 30, 30, 30), kWhite);

// Keeps each text its entry delivers.
class RecordingCaption : public TypedCaptionControl {
public:
  using TypedCaptionControl::TypedCaptionControl;
  void OnTextEntryCompletion(const char* str, int valIdx) override {
    mDelivered.push_back(str);
    TypedCaptionControl::OnTextEntryCompletion(str, valIdx);
  }
  std::vector<std::string> mDelivered;
};

class Caption : public ControlsTest {
protected:
  RecordingCaption* Add(int param, const IRECT& r = IRECT(100, 200, 180, 214)) {
    return Attach(new RecordingCaption(r, param, kCaptionText, kEntryText));
  }
  // The text the caption drew at the last frame.
  std::string Drawn(const ICaptionControl& caption) {
    mGraphics.TickFrame();
    return caption.GetStr();
  }
};

TEST_F(Caption, ShowsTheDisplayTextWithItsUnitAndTheEditorsMinus) {
  struct Case {
    int param;
    double value;
    const char* shown;
  };
  for (const Case& c : {Case{kFeedback, 30, "30.0 %"}, Case{kLowCut, 20, "Off"}, Case{kWidth, 0, "0"},
                        Case{kDrive, -3,
                             "\xE2\x88\x92"
                             "3.0 dB"},
                        Case{kTimeL, 250.5, "250.5 ms"}, Case{kDuck, 0, "Off"}, Case{kDuck, 0.5, "0.5 dB"}}) {
    RecordingCaption* caption = Add(c.param);
    mPlug.SetValue(c.param, c.value);
    EXPECT_EQ(Drawn(*caption), c.shown) << c.param;
  }
}

TEST_F(Caption, AClickOpensAnEntryWithTheDisplayTextAndEnterAppliesTheTypedValue) {
  RecordingCaption* caption = Add(kFeedback);
  mGraphics.TickFrame();
  Click(140, 207);
  ASSERT_EQ(mGraphics.GetControlInTextEntry(), caption);
  // The entry spans the caption's width, 18 high around its middle, in the entry colours.
  mGraphics.TickFrame();
  const test::Pixel inside = test::PixelAt(mGraphics, 101, 199);
  EXPECT_EQ(inside.a, 255);
  EXPECT_NEAR(inside.r, 30, 2);
  EXPECT_EQ(test::PixelAt(mGraphics, 101, 196).a, 0);
  EXPECT_EQ(test::PixelAt(mGraphics, 99, 207).a, 0);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 7", "end 7"})); // the click itself: a touch without change

  Press(EKey::Return);
  EXPECT_EQ(caption->mDelivered, (std::vector<std::string>{"30.0"}));
  mPlug.TakeHostLog();

  Click(140, 207);
  Type("99");
  Press(EKey::Return);
  EXPECT_EQ(caption->mDelivered.back(), "99");
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 95);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 7", "end 7", "begin 7", "perform 7 95.00", "end 7"}));
  EXPECT_EQ(Drawn(*caption), "95.0 %");
}

TEST_F(Caption, TheEntryTakesTheEditorsMinusAndADecimalComma) {
  RecordingCaption* caption = Add(kDrive);
  Click(140, 207);
  Type(
      "\xE2\x88\x92"
      "12,5 dB");
  Press(EKey::Return);
  EXPECT_EQ(caption->mDelivered.back(),
            "\xE2\x88\x92"
            "12,5 dB");
  EXPECT_DOUBLE_EQ(mPlug.Value(kDrive), -12.5);
  EXPECT_EQ(Drawn(*caption),
            "\xE2\x88\x92"
            "12.5 dB");
}

TEST_F(Caption, TextWithoutANumberChangesNothing) {
  RecordingCaption* caption = Add(kFeedback);
  Click(140, 207);
  mPlug.TakeHostLog();
  Type("abc");
  Press(EKey::Return);
  EXPECT_EQ(caption->mDelivered, (std::vector<std::string>{"abc"}));
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 30);
  EXPECT_TRUE(mPlug.TakeHostLog().empty());
  EXPECT_EQ(Drawn(*caption), "30.0 %");
}

TEST_F(Caption, OnlyALeftClickWithNoEntryOpenOpensOne) {
  RecordingCaption* first = Add(kFeedback);
  RecordingCaption* second = Add(kDrive, IRECT(300, 200, 380, 214));
  Click(140, 207, Right());
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);

  Click(140, 207);
  ASSERT_EQ(mGraphics.GetControlInTextEntry(), first);
  // A press elsewhere would commit the entry first; asked directly, the second caption keeps out.
  second->OnMouseDown(340, 207, Left());
  Type("12");
  Press(EKey::Return);
  EXPECT_DOUBLE_EQ(mPlug.Value(kFeedback), 12);
  EXPECT_DOUBLE_EQ(mPlug.Value(kDrive), 0);
  EXPECT_TRUE(second->mDelivered.empty());
}

TEST_F(Caption, AnEntryForAParameterTheCaptionNoLongerShowsIsDropped) {
  RecordingCaption* caption = Add(kTimeR);
  Click(140, 207);
  Type("100");
  caption->SetParamIdx(kNoteR); // Link rebinds the TIME R caption while its entry is open
  mPlug.TakeHostLog();
  Press(EKey::Return);
  EXPECT_DOUBLE_EQ(mPlug.Value(kTimeR), 500);
  EXPECT_DOUBLE_EQ(mPlug.Value(kNoteR), kDefaultNoteDivision);
  EXPECT_TRUE(mPlug.TakeHostLog().empty());

  // Bound back, the next entry applies again.
  caption->SetParamIdx(kTimeR);
  Click(140, 207);
  Type("100");
  Press(EKey::Return);
  EXPECT_DOUBLE_EQ(mPlug.Value(kTimeR), 100);
}

TEST_F(Caption, TheTextBrightensWhileTheMouseIsOverIt) {
  Add(kFeedback);
  mGraphics.EnableMouseOver(true);
  const IRECT area(100, 200, 180, 214);
  mGraphics.TickFrame();
  // The thin regular face covers no pixel fully at 12.5 px: the peaks compare as the two alphas do.
  const double resting = MaxAlpha(mGraphics, area);
  EXPECT_GT(resting, 60);
  EXPECT_LE(resting, 109);
  mGraphics.DispatchMouseMove(140, 207, IMouseMod{});
  mGraphics.TickFrame();
  EXPECT_NEAR(MaxAlpha(mGraphics, area) / resting, 255.0 / 107, 0.1);
  mGraphics.DispatchMouseMove(500, 400, IMouseMod{});
  mGraphics.TickFrame();
  EXPECT_EQ(MaxAlpha(mGraphics, area), resting);
}

} // namespace
} // namespace controls_test
