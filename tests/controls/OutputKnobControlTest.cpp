// The Output knob: only its 22 x 22 widget takes the mouse, the dB bubble while hovered or dragged,
// Alt-click to 0 dB without a drag, and the typed entry on a double-click.
#include "ControlsTestPlug.h"
#include "OutputKnobControl.h"
#include "TypedCaptionControl.h"

#include <gtest/gtest.h>

#include <string>

namespace controls_test {
namespace {

using namespace iplug::igraphics;
using pelloquine::controls::OutputKnobControl;

const IVStyle kKnobStyle = DEFAULT_STYLE.WithDrawFrame(false)
                               .WithDrawShadows(false)
                               .WithWidgetFrac(0.92f)
                               .WithColor(kBG, COLOR_TRANSPARENT)
                               .WithColor(kFG, IColor(255, 19, 19, 19))
                               .WithColor(kFR, kWhite)
                               .WithColor(kX1, kAccent);
const IColor kBubbleFill(255, 30, 30, 30);
const IText kBubbleText(12.5f, kWhite, "Roboto-Regular");
// This must stay below kBubbleFill and kBubbleText, since objects at namespace scope are
// initialised in order of definition. The last member gives the typed entry the bubble's own fill
// and text colours.
const OutputKnobControl::Style kStyle{IColor(36, 250, 250, 250), kBubbleFill, IColor(36, 250, 250, 250), kBubbleText,
                                      kBubbleText.WithTEColors(kBubbleFill, kWhite)};

// Bounds (900, 380, 980, 440): the widget is (929, 418, 951, 440), the bubble (910, 394, 970, 413).
const IRECT kBubble(910, 394, 970, 413);
// The centre of the widget square, so a press here is 11 px from its edges.
constexpr float kWidgetX = 940.f, kWidgetY = 429.f;

// Keeps the string handed over when an entry closes, then forwards it, so the knob still acts on
// it as usual.
class RecordingOutputKnob : public OutputKnobControl {
public:
  using OutputKnobControl::OutputKnobControl;
  void OnTextEntryCompletion(const char* str, int valIdx) override {
    mDelivered.push_back(str);
    OutputKnobControl::OnTextEntryCompletion(str, valIdx);
  }
  std::vector<std::string> mDelivered;
};

// Draws a text in the bubble's place, as the bubble would draw it.
class ReferenceBubble : public IControl {
public:
  explicit ReferenceBubble(std::string text) : IControl(kBubble), mStr(std::move(text)) {}
  void Draw(IGraphics& g) override {
    // Padded by 1.5 px, the fill still covers the area BubbleReads compares, which is padded by 2
    // px.
    g.FillRect(kBubbleFill, kBubble.GetPadded(-1.5f));
    g.DrawText(kBubbleText, mStr.c_str(), kBubble);
  }

private:
  std::string mStr;
};

class OutputKnob : public ControlsTest {
protected:
  // Without mouse-over enabled, moves with no button held would not reach the knob and the bubble
  // could not appear on hover.
  OutputKnob() { mGraphics.EnableMouseOver(true); }
  void Hover() {
    mGraphics.DispatchMouseMove(kWidgetX, kWidgetY, IMouseMod{});
    mGraphics.TickFrame();
  }
  bool BubbleShown() {
    // The sample lies 2 px inside the bubble's left edge at mid height, clear of the centred text,
    // so the plain fill is what it sees.
    const test::Pixel p = test::PixelAt(mGraphics, 912, 403);
    return p.a == 255 && p.r == kBubbleFill.R;
  }
  // Whether the bubble's inner pixels equal those of `text` drawn by the reference.
  bool BubbleReads(const std::string& text) {
    // The knob's bubble is copied before the reference is attached, because the reference then
    // covers the same pixels.
    std::vector<test::Pixel> bubble;
    const IRECT inner = kBubble.GetPadded(-2.f);
    for (int y = static_cast<int>(inner.T); y < static_cast<int>(inner.B); ++y)
      for (int x = static_cast<int>(inner.L); x < static_cast<int>(inner.R); ++x)
        bubble.push_back(test::PixelAt(mGraphics, x, y));
    Attach(new ReferenceBubble(text));
    mGraphics.TickFrame();
    int differing = 0;
    size_t i = 0;
    for (int y = static_cast<int>(inner.T); y < static_cast<int>(inner.B); ++y)
      for (int x = static_cast<int>(inner.L); x < static_cast<int>(inner.R); ++x, ++i)
        differing += std::abs(test::PixelAt(mGraphics, x, y).r - bubble[i].r) > 8;
    // The reference is the control attached last. Hiding it and drawing again brings the knob's
    // own bubble back for the next check.
    mGraphics.GetControl(mGraphics.NControls() - 1)->Hide(true);
    mGraphics.TickFrame();
    return differing == 0;
  }

  // A default member initialiser runs before the constructor's body, so the knob is attached
  // before mouse-over is enabled.
  RecordingOutputKnob* mKnob = Attach(new RecordingOutputKnob(IRECT(900, 380, 980, 440), kOutput, kKnobStyle, kStyle));
};

TEST_F(OutputKnob, TheBubbleShowsTheGainWhileTheMouseIsOverTheKnob) {
  mGraphics.TickFrame();
  EXPECT_FALSE(BubbleShown());
  struct Case {
    double gainDb;
    const char* text;
  };
  // The minus is U+2212, and its literal ends before the digits because a hex escape would swallow
  // them. Both 0.04 and -0.04 round to zero and carry no sign.
  for (const Case& c : {Case{-3,
                             "\xE2\x88\x92"
                             "3.0 dB"},
                        Case{6, "+6.0 dB"}, Case{0.04, "0.0 dB"}, Case{-0.04, "0.0 dB"},
                        Case{-24,
                             "\xE2\x88\x92"
                             "24.0 dB"}}) {
    mPlug.SetValue(kOutput, c.gainDb);
    Hover();
    ASSERT_TRUE(BubbleShown()) << c.gainDb;
    EXPECT_TRUE(BubbleReads(c.text)) << c.gainDb;
  }
  // The reference tells the signs apart.
  mPlug.SetValue(kOutput, -3);
  Hover();
  // An ASCII hyphen has to fail here, or the matches above would not prove which minus was drawn.
  EXPECT_FALSE(BubbleReads("-3.0 dB"));

  mGraphics.DispatchMouseMove(500, 100, IMouseMod{});
  mGraphics.TickFrame();
  EXPECT_FALSE(BubbleShown());
}

TEST_F(OutputKnob, OnlyTheWidgetSquareTakesTheMouse) {
  mPlug.TakeHostLog();
  mGraphics.DispatchMouseMove(940, 400, IMouseMod{}); // inside the bounds, above the widget
  mGraphics.TickFrame();
  EXPECT_FALSE(BubbleShown());
  mTimeMs += 1000;
  mGraphics.DispatchMouseDown(940, 400, Left(), mTimeMs);
  mGraphics.DispatchMouseMove(940, 380, Left());
  mGraphics.DispatchMouseUp(940, 380, Left());
  EXPECT_TRUE(mPlug.TakeHostLog().empty());
  EXPECT_DOUBLE_EQ(mPlug.Value(kOutput), 0);
}

TEST_F(OutputKnob, ADragOfHalfTheWidgetTimesGearingCoversHalfTheRangeAndShowsTheBubble) {
  mTimeMs += 1000;
  mGraphics.DispatchMouseDown(kWidgetX, kWidgetY, Left(), mTimeMs);
  // Eleven steps of 1 px are a quarter of the 44 px travel, and a quarter of the 48 dB range is 12
  // dB above the starting 0. The 30 px sideways add nothing.
  for (int i = 1; i <= 11; ++i)
    mGraphics.DispatchMouseMove(kWidgetX + 30, kWidgetY - i, Left()); // the pointer leaves the widget
  mGraphics.TickFrame();
  EXPECT_TRUE(BubbleShown());
  mGraphics.DispatchMouseUp(kWidgetX + 30, kWidgetY - 11, Left());
  EXPECT_NEAR(mPlug.Value(kOutput), 12, 0.1); // 22 x 4 / 2 = 44 px for the whole range
  mGraphics.TickFrame();
  EXPECT_FALSE(BubbleShown());
}

TEST_F(OutputKnob, AltClickReturnsToZeroAndTheMotionAfterItMovesNothing) {
  mPlug.SetValue(kOutput, 6);
  mPlug.TakeHostLog();
  IMouseMod alt = Left();
  alt.A = true;
  mTimeMs += 1000;
  mGraphics.DispatchMouseDown(kWidgetX, kWidgetY, alt, mTimeMs);
  // As a drag, 20 px would be worth about 21.8 dB (20 / 44 x 48), far too much to go unnoticed in
  // the log.
  for (int i = 1; i <= 20; ++i) mGraphics.DispatchMouseMove(kWidgetX, kWidgetY - i, alt);
  mGraphics.DispatchMouseUp(kWidgetX, kWidgetY - 20, alt);
  EXPECT_DOUBLE_EQ(mPlug.Value(kOutput), 0);
  const Log log = mPlug.TakeHostLog();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front(), "begin 18");
  EXPECT_EQ(log.back(), "end 18");
  // Skips the first and last entries, checked above, so a single perform with another value fails
  // the test.
  for (size_t i = 1; i + 1 < log.size(); ++i) EXPECT_EQ(log[i], "perform 18 0.00");
}

TEST_F(OutputKnob, ADoubleClickOpensAnEntryWithTheDisplayTextForATypedGain) {
  mPlug.SetValue(kOutput, 3);
  DoubleClick(kWidgetX, kWidgetY);
  ASSERT_EQ(mGraphics.GetControlInTextEntry(), mKnob);
  mGraphics.TickFrame();
  // This pixel is just outside the bubble, which starts at (910, 394), so the bubble cannot be
  // what makes it opaque.
  EXPECT_EQ(test::PixelAt(mGraphics, 909, 393).a, 255); // the entry (908, 393, 972, 413) over the bubble
  Press(EKey::Return);
  EXPECT_EQ(mKnob->mDelivered, (std::vector<std::string>{"+3.0 dB"}));

  DoubleClick(kWidgetX, kWidgetY);
  // Drops what the first entry and the double-click logged, leaving the typed value's single
  // gesture to compare.
  mPlug.TakeHostLog();
  // The typographic minus is typed on purpose: the knob shows that sign, so it has to read it back
  // as well.
  Type(
      "\xE2\x88\x92"
      "3");
  Press(EKey::Return);
  EXPECT_DOUBLE_EQ(mPlug.Value(kOutput), -3);
  EXPECT_EQ(mPlug.TakeHostLog(), (Log{"begin 18", "perform 18 -3.00", "end 18"}));
  // The normalised value over -24 to 24 dB: (-3 + 24) / 48.
  EXPECT_DOUBLE_EQ(mKnob->GetValue(), 21.0 / 48.0);
}

TEST_F(OutputKnob, ADoubleClickWhileAnotherEntryIsOpenOpensNothing) {
  auto* caption = Attach(new pelloquine::controls::typed_value::TypedCaptionControl(
      IRECT(100, 200, 180, 214), kFeedback, kBubbleText, kBubbleText));
  Click(140, 207);
  ASSERT_EQ(mGraphics.GetControlInTextEntry(), caption);
  // A press would commit the caption's entry first; asked directly, the knob keeps out.
  mKnob->OnMouseDblClick(kWidgetX, kWidgetY, Left());
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), caption);
}

} // namespace
} // namespace controls_test
