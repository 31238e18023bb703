// The TAPE meter as the editor builds it: ballistics on a hand-driven clock, seen in the pixels.
#include "OutputMeterControl.h"

#include "ManualClock.h"
#include "TextProbe.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace pelloquine::controls::limiter_panel {
namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using iplug::igraphics::test::ManualClock;
using iplug::igraphics::test::Pixel;
using iplug::igraphics::test::PixelAt;
using iplug::igraphics::test::TextDrawnAt;

const IColor kAccent(255, 80, 200, 120);
// The bar is 58 px high, so at a range of 36 dB one decibel is about 1.61 px. Its middle column is
// x = 57, where the level tests sample.
const IRECT kBar(50, 290, 64, 348);
const IText kCaption(12.f, IColor(107, 250, 250, 250), "Roboto-Regular");
const IText kValue(12.f, IColor(255, 250, 250, 250), "Roboto-Regular");
const IText kTick(10.f, IColor(97, 250, 250, 250), "Roboto-Regular", EAlign::Far, EVAlign::Middle);
const char* const kMinus = "\xE2\x88\x92";

OutputMeterControl::Config TapeConfig() {
  OutputMeterControl::Config config;
  config.label = "TAPE";
  config.rangeDb = 36.f;
  config.ticksDb = {0, -12, -24, -36};
  config.showRms = true;
  // The pair is the lower edge first, then the upper one, in dB.
  config.band = [] { return std::optional<std::pair<float, float>>({-8.88f, -0.39f}); };
  return config;
}

// y of a dB value on the 36 dB bar.
float YOf(float db, float rangeDb = 36.f) { return kBar.T + kBar.H() * std::clamp(-db / rangeDb, 0.f, 1.f); }

IRECT ValueBox() { return IRECT(35, 365, 79, 377); }

class Meter : public testing::Test {
protected:
  // The graphics context owns the attached meter. Tests that build several call RemoveAllControls
  // between them, after which mMeter dangles until the next Make. The clock is shared and is not
  // set back.
  OutputMeterControl& Make(OutputMeterControl::Config config = TapeConfig()) {
    mMeter = new OutputMeterControl(IRECT(14, 282, 90, 380), kBar, kAccent, kCaption, kValue, kTick, std::move(config),
                                    mClock.Clock());
    mGraphics.AttachControl(mMeter, 2);
    return *mMeter;
  }
  // One idle tick of 20 ms.
  void Tick(float peak, float meanSquare, double seconds = 0.02) {
    // The clock moves first, so that the update sees the elapsed time. The other way round, the
    // step would count towards the following update.
    mClock.Advance(seconds);
    mMeter->UpdateLevels(peak, meanSquare);
  }
  void Draw() {
    // Marks everything dirty so that the frame is painted even when the meter itself asked for no
    // redraw.
    mGraphics.SetAllControlsDirty();
    mGraphics.TickFrame();
  }
  testing::AssertionResult ValueReads(const std::string& text) {
    return TextDrawnAt(mGraphics, kValue, text, ValueBox());
  }
  // The casts truncate, so 291.63 reads row 291. Alpha is 0 where nothing was painted and 18 where
  // the bar shows its bare track.
  int AlphaAt(float x, float y) { return PixelAt(mGraphics, static_cast<int>(x), static_cast<int>(y)).a; }

  ManualClock mClock;
  // Must be declared before mGraphics, whose initialiser uses it: members are initialised in order
  // of declaration.
  FakeDelegate mDelegate;
  IGraphicsHeadless& mGraphics = iplug::igraphics::test::OpenWithFonts(mDelegate, 120, 400);
  OutputMeterControl* mMeter = nullptr;
};

TEST_F(Meter, SilenceShowsTheTrackTicksCaptionAndMinusInfinity) {
  Make();
  for (int i = 0; i < 10; ++i) Tick(0.f, 0.f);
  Draw();
  for (float y : {306.f, 320.f, 346.f}) // below the band: the track alone, no peak, RMS or hold
    EXPECT_EQ(AlphaAt(57, y), 18) << y;
  const char* ticks[] = {"0",
                         "\xE2\x88\x92"
                         "12",
                         "\xE2\x88\x92"
                         "24",
                         "\xE2\x88\x92"
                         "36"};
  const int tickDb[] = {0, -12, -24, -36};
  for (int i = 0; i < 4; ++i) {
    // For -12 dB this is 290 + 58 x 12 / 36 = 309.33. The label's box is 12 px high around it and
    // ends 6 px left of the bar.
    const float yt = YOf(static_cast<float>(tickDb[i]));
    EXPECT_TRUE(TextDrawnAt(mGraphics, kTick, ticks[i], IRECT(20, yt - 6, 44, yt + 6)));
  }
  EXPECT_TRUE(TextDrawnAt(mGraphics, kCaption, "TAPE", IRECT(37, 352, 77, 364)));
  EXPECT_TRUE(ValueReads("-inf"));
  EXPECT_FALSE(ValueReads(std::string(kMinus) + "inf")) << "the meter's infinity keeps the ASCII hyphen";
}

TEST_F(Meter, TheBandIsBracketedRightOfTheBarOnceLevelsArrive) {
  Make();
  Draw();
  // The bar has been drawn but not updated yet, which shows that drawing alone does not fetch the
  // band.
  EXPECT_EQ(AlphaAt(71, 297), 0) << "no band before the first update";
  Tick(0.f, 0.f);
  Draw();
  const float top = YOf(-0.39f), bottom = YOf(-8.88f); // 290.63 .. 304.31
  EXPECT_EQ(AlphaAt(71, top + 1), 255);                // spine
  EXPECT_EQ(AlphaAt(71, bottom - 1), 255);
  EXPECT_EQ(AlphaAt(71, bottom + 1), 0);
  EXPECT_EQ(AlphaAt(68, top + 1), 255);    // top tick
  EXPECT_EQ(AlphaAt(68, bottom - 1), 255); // bottom tick
  EXPECT_EQ(AlphaAt(68, (top + bottom) / 2), 0) << "open between the ticks";
  EXPECT_EQ(AlphaAt(66, (top + bottom) / 2), 0) << "3 px clear of the bar";
  EXPECT_GT(AlphaAt(57, (top + bottom) / 2), AlphaAt(57, bottom + 2)) << "the faint band across the bar";
  const Pixel spine = PixelAt(mGraphics, 71, static_cast<int>(top + 1));
  EXPECT_EQ(spine.g, kAccent.G);
}

TEST_F(Meter, ABandTooThinOrUpsideDownDrawsNoBracket) {
  // The first band is 0.2 dB high, about 0.3 px on the bar. The second has its lower edge above
  // its upper one.
  const std::pair<float, float> bands[] = {{-5.2f, -5.f}, {-0.39f, -8.88f}};
  for (const auto& band : bands) {
    OutputMeterControl::Config config = TapeConfig();
    // Captured by value, so the callback keeps its own pair and does not depend on the loop's
    // reference.
    config.band = [band] { return std::optional<std::pair<float, float>>(band); };
    Make(std::move(config));
    Tick(0.f, 0.f);
    Draw();
    // Rows 289 to 305 span the whole place where the bracket of -8.88 to -0.39 dB would stand.
    for (float y = 289; y < 306; ++y) EXPECT_EQ(AlphaAt(71, y), 0) << band.first << ", " << band.second << " at " << y;
    mGraphics.RemoveAllControls();
  }
}

TEST_F(Meter, AFullScalePeakHoldsAtZeroFor1Point5SecondsThenFollowsTheFallingPeak) {
  Make();
  Tick(1.f, 0.f);
  Draw();
  EXPECT_TRUE(ValueReads("0.0"));
  // The peak falls by 20 dB per second, so ten steps of 0.1 s take it from 0 to -20 dB while the
  // held value stays.
  for (int i = 0; i < 10; ++i) // 1 s of silence
    Tick(0.f, 0.f, 0.1);
  Draw();
  EXPECT_TRUE(ValueReads("0.0"));
  // The peak has fallen 20 dB: its bar starts at y(-20).
  const float yPeak = YOf(-20.f);
  EXPECT_GT(AlphaAt(57, yPeak + 2), AlphaAt(57, yPeak - 2) + 40);
  for (int i = 0; i < 4; ++i) // 1.4 s
    Tick(0.f, 0.f, 0.1);
  Draw();
  EXPECT_TRUE(ValueReads("0.0"));
  Tick(0.f, 0.f, 0.1); // 1.5 s: not yet past the hold time
  Tick(0.f, 0.f, 0.1); // 1.6 s
  Draw();
  // After 1.6 s the peak is at -32 dB (1.6 x 20). The hold has expired and drops straight to that
  // level instead of starting a slow fall from zero.
  EXPECT_TRUE(ValueReads(std::string(kMinus) + "32.0"));
  EXPECT_GT(AlphaAt(57, YOf(-32.f)), 200) << "the hold line moved down with the peak";
  // Another 1.5 s bring the peak to -62 dB, below the point where the value turns into -inf.
  for (int i = 0; i < 15; ++i) // down to the floor
    Tick(0.f, 0.f, 0.1);
  Draw();
  EXPECT_TRUE(ValueReads("-inf"));
  EXPECT_EQ(AlphaAt(57, 346), 18);
}

TEST_F(Meter, APauseLowersThePeakBy20DbAtMost) {
  Make();
  Tick(1.f, 0.f);
  // Taken at face value, 60 s would lower the peak by 1200 dB and expire the hold. Counted as one
  // second they cost 20 dB, and the hold is still short of its 1.5 s.
  Tick(0.f, 0.f, 60.0); // a minute without updates counts as one second
  Draw();
  const float yPeak = YOf(-20.f);
  EXPECT_GT(AlphaAt(57, yPeak + 2), AlphaAt(57, yPeak - 2) + 40);
  EXPECT_TRUE(ValueReads("0.0")) << "the hold aged by one second only";
}

// The inverse of 20 log10: -40 dB gives 0.01 and 0 dB gives 1.
float AmplitudeForDb(float db) { return std::pow(10.f, db / 20.f); }

TEST_F(Meter, TheHoldValueIsPrintedWithOneDecimal) {
  // Positive values carry no plus sign. The text is not limited to the 36 dB of the bar: -59.4 is
  // still printed as a number.
  const std::pair<float, std::string> cases[] = {
      {-0.04f, "0.0"}, {-0.06f, std::string(kMinus) + "0.1"}, {-59.4f, std::string(kMinus) + "59.4"}, {-59.6f, "-inf"},
      {3.f, "3.0"},
  };
  for (const auto& [db, text] : cases) {
    Make();
    Tick(AmplitudeForDb(db), 0.f);
    Draw();
    EXPECT_TRUE(ValueReads(text)) << db;
    mGraphics.RemoveAllControls();
  }
}

TEST(MeterValueText, BoundariesCompareInSinglePrecisionAndIgnoreTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the buffer it returns.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // If this locale is not installed, the call fails and changes nothing, and the cases then run
  // under the current one.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // a decimal comma, where installed
  // As a float, -0.05 is slightly below the double -0.05, so a comparison in double would fall on
  // the other side and print a minus. Negative zero must lose its sign too.
  const std::pair<float, std::string> cases[] = {
      {-0.04f, "0.0"},  {-0.05f, "0.0"}, {-0.06f, std::string(kMinus) + "0.1"},  {-0.f, "0.0"},
      {-59.5f, "-inf"}, {-60.f, "-inf"}, {-59.4f, std::string(kMinus) + "59.4"}, {12.34f, "12.3"},
  };
  for (const auto& [db, text] : cases) EXPECT_EQ(OutputMeterControl::HoldValueText(db), text) << db;
  // The locale belongs to the whole process, so it is put back for other tests. The checks above
  // are EXPECTs, which do not return early and skip this.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST_F(Meter, LevelsOutsideTheRangeDrawNoBarOrAFullOne) {
  Make();
  // At -40 dB the level is below the bar's -36 dB end, so even the lowest rows keep the bare
  // track.
  Tick(AmplitudeForDb(-40.f), 0.f);
  Draw();
  EXPECT_EQ(AlphaAt(57, 346), 18);
  Tick(2.f, 0.f); // +6 dB
  Draw();
  EXPECT_GT(AlphaAt(57, 291), 60);
  EXPECT_GT(AlphaAt(57, 346), 60);
}

TEST_F(Meter, NonFinitePeaksCountAsSilence) {
  for (float peak : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    Make();
    Tick(peak, 0.f);
    Draw();
    EXPECT_TRUE(ValueReads("-inf")) << peak;
    EXPECT_EQ(AlphaAt(57, 320), 18) << peak;
    mGraphics.RemoveAllControls();
  }
}

TEST_F(Meter, TheRmsBarIsSolidOverAFaintPeakBarAndSurvivesANonFiniteMeanSquare) {
  Make();
  // A mean square of 0.0625 is 10 log10(0.0625) = -12.04 dB. That puts the top of the RMS bar near
  // y = 309.4, so the samples 3 px either side stay below the band, which ends at 304.31 and would
  // tint them.
  for (int i = 0; i < 200; ++i) // 4 s: settled at -12 dB RMS, below the band
    Tick(1.f, 0.0625f);
  const float yRms = YOf(-12.04f);
  auto check = [&](const char* when) {
    Draw();
    EXPECT_GT(AlphaAt(57, yRms + 3), 225) << when; // RMS, alpha 229
    EXPECT_LT(AlphaAt(57, yRms - 3), 100) << when; // peak only, alpha 81
    EXPECT_GT(AlphaAt(57, yRms - 3), 80) << when;
  };
  check("settled");
  Tick(1.f, std::numeric_limits<float>::infinity());
  check("after an infinite mean square");
  Tick(1.f, std::numeric_limits<float>::quiet_NaN());
  Tick(1.f, -1.f);
  // A running average that had taken in NaN would remain NaN however much signal followed, so the
  // unchanged picture shows that the bad values were left out.
  for (int i = 0; i < 5; ++i) Tick(1.f, 0.0625f);
  check("after NaN, a negative value and more signal");
}

TEST_F(Meter, WithoutRmsThePeakBarIsSolidAndTheMeanSquareIsIgnored) {
  OutputMeterControl::Config config = TapeConfig();
  config.showRms = false;
  Make(std::move(config));
  // A peak of 0.25 is -12.04 dB, whose bar starts near y = 309.4: row 320 is inside it and row 306
  // above it.
  for (int i = 0; i < 50; ++i) Tick(0.25f, 0.0625f);
  Draw();
  EXPECT_GT(AlphaAt(57, 320), 225);
  EXPECT_EQ(AlphaAt(57, 306), 18) << "nothing above the -12 dB peak";
}

TEST_F(Meter, ARangeOfZeroOrLessIsTheDefault30Db) {
  for (float range : {0.f, -10.f}) {
    OutputMeterControl::Config config = TapeConfig();
    config.rangeDb = range;
    config.ticksDb = {0, -15};
    Make(std::move(config));
    Draw();
    // With 30 dB, -15 is exactly half way down, at y = 319. A range of 36 would put it at about
    // 314.2.
    const float yt = YOf(-15.f, 30.f);
    EXPECT_TRUE(TextDrawnAt(mGraphics, kTick, std::string(kMinus) + "15", IRECT(20, yt - 6, 44, yt + 6))) << range;
    EXPECT_TRUE(TextDrawnAt(mGraphics, kTick, "0", IRECT(20, 284, 44, 296))) << range;
    mGraphics.RemoveAllControls();
  }
}

TEST_F(Meter, TheMarkerIsDashedAcrossTheBar) {
  OutputMeterControl::Config config = TapeConfig();
  config.marker = [] { return -18.25f; };
  Make(std::move(config));
  Draw();
  const float ym = YOf(-18.25f);
  // Columns 47 and 67 lie outside the bar, which spans 50 to 64, so the line overhangs it on both
  // sides. Columns 49 and 69 fall into gaps between dashes.
  EXPECT_GT(AlphaAt(47, ym), 200);
  EXPECT_EQ(AlphaAt(49, ym), 0);
  EXPECT_GT(AlphaAt(67, ym), 200);
  EXPECT_EQ(AlphaAt(69, ym), 0);
}

TEST_F(Meter, ASteadySignalAsksForNoRedraws) {
  OutputMeterControl& meter = Make();
  Tick(0.f, 0.f);
  // Drawing clears the dirty flag left by the first update, so a flag seen in the loop can come
  // from nothing but a later tick.
  Draw();
  for (int i = 0; i < 20; ++i) {
    Tick(0.f, 0.f);
    EXPECT_FALSE(meter.IsDirty()) << i;
  }
  Tick(0.5f, 0.f);
  EXPECT_TRUE(meter.IsDirty());
}

} // namespace
} // namespace pelloquine::controls::limiter_panel
