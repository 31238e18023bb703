// The repeats display as the editor places it: grid, labels, dry marker and echo bars in the
// pixels, with a hand-driven clock for the glide and scripted settings snapshots.
#include "RepeatsDisplayControl.h"

#include "ManualClock.h"
#include "TextProbe.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using iplug::igraphics::test::ManualClock;
using iplug::igraphics::test::Pixel;
using iplug::igraphics::test::PixelAt;
using iplug::igraphics::test::TextDrawnAt;
using Now = RepeatsDisplayControl::Now;

// Draws the display into headless graphics and compares pixels and text with positions worked out
// here from the layout. Each test sets the settings snapshot mNow or hands over echoes, calls
// Frame() to move the clock and draw, then probes the result. The control reads mNow through a
// callback, so an assignment to it takes effect without any further call. Time maps to x through a
// range of 1.08 times the longer delay time, at least 250 ms, so the default 500 ms gives the 540
// ms found in most tests.
const IRECT kBounds(28, 108, 972, 232);
// kY0 is the line between the lanes: left bars grow up from it, right bars down. The plot starts
// at kX0 and ends at 62 + 896 = 958, which is 14 px inside the right bound.
const float kY0 = 166.f, kX0 = 62.f, kPlotWidth = 896.f;
// Most probes compare only green, where accent (200) and panel (15) lie far apart.
const IColor kAccent(255, 80, 200, 120);
const IColor kBackground(255, 15, 15, 15);
const IText kLabel(11.5f, IColor(107, 250, 250, 250), "Roboto-Regular", EAlign::Near);
const IText kSmall(10.f, IColor(97, 250, 250, 250), "Roboto-Regular");
constexpr double kInf = std::numeric_limits<double>::infinity();

Now FreeTime(double timeMs = 500.0) {
  Now n;
  n.sync = false;
  // Without wobble there is no jitter, so bars stand at exact places and redraws can stop.
  n.wobble = 0.0;
  n.timeLms = n.timeRms = timeMs;
  return n;
}

// Takes milliseconds, while RepeatInfo holds seconds. The default infinite cut-off gives a bar at
// full brightness.
RepeatInfo Echo(double timeMs, double levelDb, bool right = false, int index = 1, double highCutHz = kInf) {
  RepeatInfo echo;
  echo.timeSec = timeMs / 1000.0;
  echo.levelDb = levelDb;
  echo.right = right;
  echo.index = index;
  echo.highCutHz = highCutHz;
  return echo;
}

// The green component a viewer sees where a colour of this alpha lies over the panel.
int GreenOver(const IColor& c, int alpha) { return kBackground.G + (c.G - kBackground.G) * alpha / 255; }

class Display : public testing::Test {
protected:
  void SetUp() override {
    mDisplay = new RepeatsDisplayControl(
        kBounds, kAccent, kLabel, kSmall, [this] { return mNow; }, mClock.Clock());
    // The graphics own the control from here on; mDisplay is only a borrowed pointer.
    mGraphics.AttachControl(mDisplay, 3);
  }
  void Frame(double seconds = 0.016) {
    // The clock moves before the draw, so this frame sees the given time as elapsed. Marking all
    // controls dirty makes it draw even when the display itself reports no change.
    mClock.Advance(seconds);
    mGraphics.SetAllControlsDirty();
    mGraphics.TickFrame();
  }
  // For example, 500 ms in a range of 540 ms lies at 62 + 0.926 * 896, about 891.6.
  float XOf(double tMs, double rangeMs) const { return kX0 + static_cast<float>(tMs / rangeMs) * kPlotWidth; }
  // A label of the display at (x, y) with its alignment, by the 13 px box rule.
  // `width` limits the compared area to the part of the box next to the anchor.
  testing::AssertionResult LabelAt(const IText& style, const std::string& text, float x, float y, EAlign align,
                                   float width = 160) {
    // y is the text's baseline: the box reaches 11 px above it and 2 px below. x is the centre,
    // the right edge or the left edge, depending on the alignment.
    IRECT box = align == EAlign::Center ? IRECT(x - 40, y - 11, x + 40, y + 2)
                : align == EAlign::Far  ? IRECT(x - 160, y - 11, x, y + 2)
                                        : IRECT(x, y - 11, x + 160, y + 2);
    IRECT area = box;
    // Keeps neighbouring ink out of the comparison, such as the dry marker to the right of the
    // lane letters.
    if (align == EAlign::Near) area.R = std::min(area.R, x + width);
    return TextDrawnAt(mGraphics, style.WithAlign(align), text, box, kBackground, area);
  }
  testing::AssertionResult GridLabel(const std::string& text, double tMs, double rangeMs) {
    return LabelAt(kSmall, text, XOf(tMs, rangeMs), kBounds.B - 6, EAlign::Center);
  }
  // Whether a grid line brightens the panel at time t (probed between the lanes' labels).
  bool GridLineAt(double tMs, double rangeMs) {
    const int x = static_cast<int>(std::lround(XOf(tMs, rangeMs)));
    int brightest = 0;
    // A thin line at a fractional x can fall on either side of the rounded position, so both pixel
    // columns are read and the brighter one counts.
    for (int dx = -1; dx <= 0; ++dx) brightest = std::max(brightest, PixelAt(mGraphics, x + dx, 190).g);
    return brightest > kBackground.G + 3;
  }
  Pixel At(float x, float y) { return PixelAt(mGraphics, static_cast<int>(x), static_cast<int>(y)); }
  // Inside the 6 px bar of an echo at x, off the grid line that may pass through its centre.
  Pixel BarAt(float x, float y) { return At(x + 2, y); }

  ManualClock mClock;
  Now mNow = FreeTime();
  FakeDelegate mDelegate;
  // Built from mDelegate, so it has to be declared after it.
  IGraphicsHeadless& mGraphics = iplug::igraphics::test::OpenWithFonts(mDelegate, 1000, 456);
  RepeatsDisplayControl* mDisplay = nullptr;
};

TEST_F(Display, FirstDrawingInFreeTimeHasAMillisecondGridAndTheDryOffMarker) {
  Frame();
  EXPECT_FALSE(mDisplay->HasRepeats());
  const double range = 540.0;
  for (int t = 100; t <= 500; t += 100) {
    EXPECT_TRUE(GridLabel(std::to_string(t) + " ms", t, range)) << t;
    EXPECT_TRUE(GridLineAt(t, range)) << t;
  }
  EXPECT_FALSE(GridLineAt(50, range));
  // 600 * 0.9 is 540 ms, the right end of the plot.
  EXPECT_FALSE(GridLineAt(600 * 0.9, range)) << "nothing past 500 ms";
  EXPECT_TRUE(LabelAt(kLabel, "L", kBounds.L + 10, kY0 - 37, EAlign::Near, 20)); // short of the dry marker
  EXPECT_TRUE(LabelAt(kLabel, "R", kBounds.L + 10, kY0 + 46, EAlign::Near, 20));
  EXPECT_TRUE(LabelAt(kLabel, "dry off", kX0 + 5, kY0 - 37, EAlign::Near));
  EXPECT_FALSE(LabelAt(kSmall, "beats at 120 bpm", kBounds.R - 14, kBounds.T + 14, EAlign::Far));
  // At 100 % mix the marker is faint: 15 + 235 * 38 / 255 gives a green of 50. With the dry signal
  // present it is 226.
  EXPECT_NEAR(At(kX0, 150).g, GreenOver(IColor(255, 250, 250, 250), 38), 2) << "dry marker at 100 % mix";

  // From 50 % down the dry marker stays at full strength; it doesn't grow further as the mix
  // falls.
  for (double mix : {50.0, 20.0, 0.0}) {
    mNow.mixPercent = mix;
    Frame();
    EXPECT_TRUE(LabelAt(kLabel, "dry", kX0 + 5, kY0 - 37, EAlign::Near)) << mix;
    EXPECT_NEAR(At(kX0, 150).g, GreenOver(IColor(255, 250, 250, 250), 229), 2) << mix;
  }
}

TEST_F(Display, SyncDrawsQuarterBeatsWithWholeBeatLabelsAndTheTempo) {
  mNow.sync = true;
  Frame();
  const double range = 540.0;
  // At 120 bpm a beat lasts 500 ms, so quarter beats fall 125 ms apart.
  for (double t : {125.0, 250.0, 375.0, 500.0}) EXPECT_TRUE(GridLineAt(t, range)) << t;
  EXPECT_TRUE(GridLabel("1", 500, range));
  EXPECT_TRUE(GridLabel("", 250, range)) << "half a beat has no label";
  EXPECT_TRUE(GridLabel("", 125, range));
  EXPECT_TRUE(LabelAt(kSmall, "beats at 120 bpm", kBounds.R - 14, kBounds.T + 14, EAlign::Far));

  // The tempo is shown with at most one decimal, and a whole tempo such as 120 with none.
  mNow.bpm = 97.54;
  Frame();
  EXPECT_TRUE(LabelAt(kSmall, "beats at 97.5 bpm", kBounds.R - 14, kBounds.T + 14, EAlign::Far));
}

TEST_F(Display, LongAndShortRangesPickTheirStep) {
  struct Case {
    double timeMs, range;
    std::vector<std::pair<double, std::string>> labels;
    double noLabelAt;
  };
  const Case cases[] = {
      {3000.0 / 1.08, 3000.0, {{500, "500 ms"}, {1000, "1 s"}, {1500, "1.5 s"}, {2000, "2 s"}, {2500, "2.5 s"}}, 250},
      {10.0, 250.0, {{50, "50 ms"}, {100, "100 ms"}, {200, "200 ms"}}, 25}, // never below 250 ms
  };
  for (const Case& c : cases) {
    // A new control starts directly at its own range, where the old one would glide there from the
    // range of the case before. RemoveAllControls deletes the old one, so mDisplay must already
    // point to the new one by then.
    mDisplay = new RepeatsDisplayControl(
        kBounds, kAccent, kLabel, kSmall, [this] { return mNow; }, mClock.Clock());
    mGraphics.RemoveAllControls();
    mGraphics.AttachControl(mDisplay);
    mNow = FreeTime(c.timeMs);
    Frame();
    for (const auto& [t, text] : c.labels) EXPECT_TRUE(GridLabel(text, t, c.range)) << text;
    EXPECT_FALSE(GridLineAt(c.noLabelAt, c.range)) << c.range;
  }
}

// Bypass overrides the mix: at 100 % the marker would otherwise be the faint "dry off". The echoes
// are only hidden, so the bar returns without another SetRepeats.
TEST_F(Display, BypassedShowsAFullDryMarkerAndNoBars) {
  mDisplay->SetRepeats({Echo(200, -6)});
  mNow.active = false;
  Frame();
  EXPECT_TRUE(LabelAt(kLabel, "dry", kX0 + 5, kY0 - 37, EAlign::Near));
  EXPECT_NEAR(At(kX0, 150).g, GreenOver(IColor(255, 250, 250, 250), 229), 2);
  EXPECT_EQ(BarAt(XOf(200, 540), kY0 - 10).g, kBackground.G);
  mNow.active = true;
  Frame();
  EXPECT_EQ(BarAt(XOf(200, 540), kY0 - 10).g, kAccent.G);
}

// Height is linear in dB, from 0 px at -48 dB to 46 px at 0 dB: -24 dB gives 46 * 24 / 48 = 23 px.
// Brightness follows the cut-off instead: 300 Hz draws at alpha 62, a green of 59, while 12 kHz
// and infinity draw in the full accent.
TEST_F(Display, BarsShowLaneLevelAndBrightness) {
  mDisplay->SetRepeats({
      Echo(100, -24, false, 1, kInf),  // half height, full brightness
      Echo(200, -24, true, 1, 300.0),  // right lane, minimum brightness
      Echo(300, 0, false, 2, 12000.0), // full height, full brightness
      Echo(400, -48, false, 3, kInf),  // silent: not drawn
      Echo(5000, -50, true, 2, kInf),  // silent: does not widen the range
  });
  Frame();
  EXPECT_TRUE(mDisplay->HasRepeats());
  const double range = 540.0;
  const float x1 = XOf(100, range), x2 = XOf(200, range), x3 = XOf(300, range), x4 = XOf(400, range);
  EXPECT_EQ(BarAt(x1, kY0 - 20).g, kAccent.G);
  EXPECT_EQ(BarAt(x1, kY0 - 26).g, kBackground.G) << "23 px high";
  EXPECT_EQ(BarAt(x1, kY0 + 10).g, kBackground.G) << "nothing in the right lane";
  EXPECT_NEAR(BarAt(x2, kY0 + 10).g, GreenOver(kAccent, 62), 2);
  EXPECT_EQ(BarAt(x2, kY0 - 10).g, kBackground.G);
  EXPECT_EQ(BarAt(x3, kY0 - 44).g, kAccent.G);
  EXPECT_EQ(BarAt(x4, kY0 - 10).g, kBackground.G);
  EXPECT_TRUE(GridLabel("500 ms", 500, range)) << "the range stayed at 540 ms";

  mNow.mixPercent = 25.0; // half wet: bars shrink to 0.625 of their height
  Frame();
  // 46 * 0.625 is 28.75 px, so 27 px above the line is still inside the bar and 30 px is past its
  // top.
  EXPECT_EQ(BarAt(x3, kY0 - 27).g, kAccent.G);
  EXPECT_EQ(BarAt(x3, kY0 - 30).g, kBackground.G);
}

// Only left echoes up to index 4 are labelled, and one too near the last label is passed over: 150
// and 170 ms lie just 33 px apart. From 1000 Hz the text is in k with one decimal, below that in
// plain Hz.
TEST_F(Display, CutOffLabelsMarkTheFirstLeftEchoesSpacedApart) {
  mDisplay->SetRepeats({
      Echo(150, -30, false, 1, 8000.0), Echo(150, -30, true, 1, 7000.0),
      Echo(170, -30, false, 2, 5000.0), // too close to the first label
      Echo(350, -30, false, 3, 2500.0), Echo(450, -30, false, 4, 900.0),
      Echo(500, -30, false, 5, 800.0), // index 5: no label
  });
  Frame();
  const double range = 540.0;
  // (48 - 30) / 48 * 46 is 17.25, and the label's baseline sits 4 px above the bar.
  const float labelY = kY0 - 17.25f - 4.f; // bars of -30 dB are 17.25 px high
  EXPECT_TRUE(LabelAt(kSmall, "8.0k", XOf(150, range), labelY, EAlign::Center));
  EXPECT_TRUE(LabelAt(kSmall, "2.5k", XOf(350, range), labelY, EAlign::Center));
  EXPECT_TRUE(LabelAt(kSmall, "900", XOf(450, range), labelY, EAlign::Center));
  EXPECT_FALSE(LabelAt(kSmall, "5.0k", XOf(170, range), labelY, EAlign::Center));
  EXPECT_TRUE(TextDrawnAt(mGraphics, kSmall, "",
                          IRECT(XOf(500, range) - 8, labelY - 11, XOf(500, range) + 8, labelY + 2), kBackground));
}

TEST_F(Display, NewEchoesGlideAndTheFrameTimeIsCapped) {
  mDisplay->SetRepeats({Echo(200, -6)});
  // The first echoes appear in place at 200 ms; without this frame the next set would have nothing
  // to glide from.
  Frame();
  mDisplay->SetRepeats({Echo(400, -6)});
  Frame(10.0); // a stalled editor counts as 50 ms
  // One frame covers 1 - exp(-0.2), about 18 % of the way, which puts the bar near 236 ms.
  // Uncapped, 10 s would have taken it to 400 ms at once.
  const double expectedMs = 200.0 + 200.0 * (1.0 - std::exp(-4.0 * 0.05));
  EXPECT_EQ(BarAt(XOf(expectedMs, 540), kY0 - 10).g, kAccent.G);
  EXPECT_EQ(BarAt(XOf(400, 540), kY0 - 10).g, kBackground.G);
  EXPECT_TRUE(mDisplay->IsDirty());
  for (int i = 0; i < 100; ++i) Frame(0.05);
  EXPECT_EQ(BarAt(XOf(400, 540), kY0 - 10).g, kAccent.G);
}

TEST_F(Display, TheRangeGlidesToLongerTimes) {
  // Fixes the range at 540 ms first, since a first drawing takes its range without a glide. One 50
  // ms step then leads to about 638 ms.
  Frame();
  mNow = FreeTime(1000.0);
  Frame(0.05);
  const double k = 1.0 - std::exp(-4.0 * 0.05);
  const double range = 540.0 + (1080.0 - 540.0) * k;
  EXPECT_TRUE(GridLabel("100 ms", 100, range));
  for (int i = 0; i < 200; ++i) Frame(0.05);
  EXPECT_TRUE(GridLabel("1 s", 1000, 1080.0));
}

TEST_F(Display, RedrawsStopWhenNothingMovesAndResumeOnChanges) {
  mDisplay->SetRepeats({Echo(200, -6)});
  Frame();
  Frame();
  EXPECT_FALSE(mDisplay->IsDirty()) << "wobble 0, nothing gliding";
  mNow.mixPercent = 80.0;
  EXPECT_TRUE(mDisplay->IsDirty()) << "the snapshot changed";
  Frame();
  EXPECT_FALSE(mDisplay->IsDirty());
  mNow.timeLms = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(mDisplay->IsDirty()) << "NaN never matches";
  // The finite time is back before the next draw, so the NaN only reaches the comparison of
  // snapshots, not the picture.
  mNow.timeLms = 500.0;
  Frame();
  // Even an identical set of echoes asks for a redraw.
  mDisplay->SetRepeats({Echo(200, -6)});
  EXPECT_TRUE(mDisplay->IsDirty());
  Frame();
  mNow.wobble = 0.5; // the jitter needs continuous redraws
  Frame();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(mDisplay->IsDirty()) << i;
    Frame();
  }
}

TEST_F(Display, AbsurdTemposDrawNoGridInsteadOfHanging) {
  mNow.sync = true;
  for (double bpm : {kInf, 1e9, std::numeric_limits<double>::quiet_NaN(), -5.0}) {
    mNow.bpm = bpm;
    Frame();
    int lines = 0;
    // Sweeps the whole plot, as no line has an expected place here; it starts 2 px in to leave out
    // the dry marker. At 1 bpm a quarter beat is 15000 ms, far past the 540 ms range.
    for (float x = kX0 + 2; x < kBounds.R - 14; ++x) lines += At(x, 190).g > kBackground.G + 3;
    // Infinite: a zero step; 1e9: millions of lines; NaN and -5 count as 1 bpm, a beat beyond the range.
    EXPECT_EQ(lines, 0) << bpm;
  }
}

TEST_F(Display, NonFiniteEchoesAndRangesAreSkipped) {
  mNow.timeLms = std::numeric_limits<double>::quiet_NaN();
  mNow.timeRms = 1000.0;
  Frame();
  EXPECT_TRUE(GridLabel("1 s", 1000, 1080.0)) << "a NaN time is passed over";
  mNow.timeRms = 500.0;
  // This frame draws with an infinite range. A glide that started from it could never reach a
  // finite value, so the next finite range has to be taken over directly.
  mNow.timeLms = kInf;
  Frame();
  mNow.timeLms = 500.0;
  // A time or level that isn't finite drops the echo, but a NaN cut-off only dims it.
  mDisplay->SetRepeats({Echo(200, -6), Echo(kInf, -6, false, 2), Echo(300, kInf, false, 3),
                        Echo(std::numeric_limits<double>::quiet_NaN(), -6, false, 4),
                        Echo(350, -6, false, 5, std::nan(""))});
  Frame();
  EXPECT_TRUE(GridLabel("100 ms", 100, 540.0)) << "the range started afresh at 540 ms";
  EXPECT_EQ(BarAt(XOf(200, 540), kY0 - 10).g, kAccent.G);
  EXPECT_EQ(BarAt(XOf(300, 540), kY0 - 10).g, kBackground.G);
  EXPECT_GT(BarAt(XOf(350, 540), kY0 - 10).g, kBackground.G) << "an unknown cut-off still draws, dimmed";
}

TEST_F(Display, NumbersIgnoreTheProcessLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text its result points
  // to.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // This locale writes a decimal comma, so locale-dependent formatting would give "1,5 s" and
  // "2,5k".
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  mNow = FreeTime(3000.0 / 1.08);
  mNow.sync = false;
  mDisplay->SetRepeats({Echo(500, -30, false, 1, 2500.0)});
  Frame();
  EXPECT_TRUE(GridLabel("1.5 s", 1500, 3000.0));
  EXPECT_TRUE(LabelAt(kSmall, "2.5k", XOf(500, 3000.0), kY0 - 17.25f - 4.f, EAlign::Center));
  std::setlocale(LC_NUMERIC, previous.c_str());
}

} // namespace
