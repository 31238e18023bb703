// The whole editor as the layout builds it: every control in its place, the same again after a
// reopen and a restyle, the time rows following Sync and Link, and the drawn picture at scale 1 and 2.
#include "PresetFixture.h"

#include "CornerScaleControl.h"
#include "EditorCallbacks.h"
#include "IControls.h"
#include "LinkLockControl.h"
#include "OutputKnobControl.h"
#include "OutputMeterControl.h"
#include "PillToggleControl.h"
#include "PixelProbe.h"
#include "PresetBarControl.h"
#include "RepeatsDisplayControl.h"
#include "RingKnobControl.h"
#include "SettingsMenuControl.h"
#include "TapButtonControl.h"
#include "TextProbe.h"
#include "TypedCaptionControl.h"
#include "UpdatePillControl.h"

#include <cmath>
#include <sstream>
#include <typeindex>

namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::PixelAt;
using iplug::igraphics::test::TextDrawnAt;
using pelloquine::controls::OutputKnobControl;
using pelloquine::controls::PresetBarControl;
using pelloquine::controls::RingKnobControl;
using pelloquine::controls::UpdatePillControl;
using pelloquine::controls::limiter_panel::OutputMeterControl;
using pelloquine::controls::typed_value::TypedCaptionControl;

// Builds the editor on the headless graphics back end and checks it in two ways: as a list of
// controls and as drawn pixels. ExpectedRows holds the reference list in attach order, and the
// tests address controls by that position, so a control inserted in the middle shifts the fixed
// indices used further down. The tests change parameters through the plug-in and then run the
// update or idle tick by hand, since the controls follow only then. The picture tests reuse the
// same fixture, run once per scale and need a frame tick before any pixel is read.
struct Row {
  std::type_index type;
  IRECT bounds;
  int param = kNoParameter;
  int tag = kNoTag;
  const char* text = nullptr; // for text controls: what they show
};

template <typename T>
Row R(float l, float t, float r, float b, int param = kNoParameter, int tag = kNoTag, const char* text = nullptr) {
  // Stores the exact class, so a control of a derived class does not match a row written for its
  // base.
  return Row{typeid(T), IRECT(l, t, r, b), param, tag, text};
}

// The attach order with bounds, parameter and tag of every control, the background first.
const std::vector<Row>& ExpectedRows() {
  // The time knob and the note knob of a row share one rectangle, as do their captions, because
  // Sync shows one pair and hides the other. The settings menu has an empty rectangle, and the
  // status line starts with no text until an idle tick writes it.
  static const std::vector<Row> rows = {
      R<IPanelControl>(0, 0, 1000, 456),
      R<IPanelControl>(14, 96, 986, 402),
      R<ITextControl>(28, 48, 836, 82, kNoParameter, 0, "QUELLMOOR-DELAY"),
      R<PillToggleControl>(866, 47, 972, 77, kBypass),
      R<RepeatsDisplayControl>(28, 108, 972, 232, kNoParameter, 3),
      R<ITextControl>(30, 248, 170, 270, kNoParameter, kNoTag, "TAPE"),
      R<OutputMeterControl>(14, 282, 90, 380, kNoParameter, 2),
      R<RingKnobControl>(88, 290, 140, 342, kDrive),
      R<ITextControl>(64, 350, 164, 366, kNoParameter, kNoTag, "DRIVE"),
      R<TypedCaptionControl>(74, 368, 154, 382, kDrive),
      R<RingKnobControl>(156, 290, 208, 342, kWobble),
      R<ITextControl>(132, 350, 232, 366, kNoParameter, kNoTag, "WOBBLE"),
      R<TypedCaptionControl>(142, 368, 222, 382, kWobble),
      R<IPanelControl>(222, 248, 223, 388),
      R<ITextControl>(238, 248, 378, 270, kNoParameter, kNoTag, "DELAY"),
      R<RingKnobControl>(244, 290, 296, 342, kTimeL),
      R<TypedCaptionControl>(230, 368, 310, 382, kTimeL),
      R<RingKnobControl>(244, 290, 296, 342, kNoteL),
      R<ICaptionControl>(230, 368, 310, 382, kNoteL),
      R<ITextControl>(220, 350, 320, 366, kNoParameter, kNoTag, "TIME L"),
      R<RingKnobControl>(316, 290, 368, 342, kTimeR),
      R<TypedCaptionControl>(302, 368, 382, 382, kTimeR),
      R<RingKnobControl>(316, 290, 368, 342, kNoteR),
      R<ICaptionControl>(302, 368, 382, 382, kNoteR),
      R<ITextControl>(292, 350, 392, 366, kNoParameter, kNoTag, "TIME R"),
      R<LinkLockControl>(290, 302, 322, 330, kLink),
      R<RingKnobControl>(390, 290, 442, 342, kFeedback),
      R<ITextControl>(366, 350, 466, 366, kNoParameter, kNoTag, "FEEDBACK"),
      R<TypedCaptionControl>(376, 368, 456, 382, kFeedback),
      R<PillToggleControl>(462, 288, 558, 312, kSync),
      R<TapButtonControl>(462, 318, 558, 342, kTap),
      R<PillToggleControl>(462, 348, 558, 372, kPingPong),
      R<IPanelControl>(574, 248, 575, 388),
      R<ITextControl>(590, 248, 730, 270, kNoParameter, kNoTag, "TONE"),
      R<RingKnobControl>(596, 290, 648, 342, kLowCut),
      R<ITextControl>(572, 350, 672, 366, kNoParameter, kNoTag, "LOW CUT"),
      R<TypedCaptionControl>(582, 368, 662, 382, kLowCut),
      R<RingKnobControl>(672, 290, 724, 342, kHighCut),
      R<ITextControl>(648, 350, 748, 366, kNoParameter, kNoTag, "HIGH CUT"),
      R<TypedCaptionControl>(658, 368, 738, 382, kHighCut),
      R<IPanelControl>(738, 248, 739, 388),
      R<ITextControl>(754, 248, 894, 270, kNoParameter, kNoTag, "SPACE"),
      R<RingKnobControl>(758, 290, 810, 342, kWidth),
      R<ITextControl>(734, 350, 834, 366, kNoParameter, kNoTag, "WIDTH"),
      R<TypedCaptionControl>(744, 368, 824, 382, kWidth),
      R<RingKnobControl>(816, 290, 868, 342, kDuck),
      R<ITextControl>(792, 350, 892, 366, kNoParameter, kNoTag, "DUCK"),
      R<TypedCaptionControl>(802, 368, 882, 382, kDuck),
      R<RingKnobControl>(879, 303, 913, 337, kDuckRelease),
      R<ITextControl>(846, 351, 946, 367, kNoParameter, kNoTag, "RELEASE"),
      R<TypedCaptionControl>(856, 369, 936, 383, kDuckRelease),
      R<RingKnobControl>(924, 290, 976, 342, kMix),
      R<ITextControl>(900, 350, 1000, 366, kNoParameter, kNoTag, "MIX"),
      R<TypedCaptionControl>(910, 368, 990, 382, kMix),
      R<SettingsMenuControl>(0, 0, 0, 0),
      R<UpdatePillControl>(696, 47, 856, 77),
      R<PresetBarControl>(0, 0, 1000, 32),
      R<ISVGControl>(28, 418, 28 + 22 * 391.01f / 64, 440), // the logo
      R<ITextControl>(150, 421, 850, 437, kNoParameter, 1, ""),
      R<OutputKnobControl>(926, 390, 996, 440, kOutput),
      R<CornerScaleControl>(986, 442, 998, 454),
  };
  return rows;
}

std::string Describe(const IRECT& r) {
  // Streams print six significant digits by default, so two rectangles that differ by less than
  // that give the same text.
  std::ostringstream out;
  out << '(' << r.L << ", " << r.T << ", " << r.R << ", " << r.B << ')';
  return out.str();
}

// One line per control: what a second layout must reproduce exactly.
std::vector<std::string> Signature(const IGraphics& ui) {
  std::vector<std::string> lines;
  for (int i = 0; i < ui.NControls(); ++i) {
    const IControl& c = *ui.GetControl(i);
    std::ostringstream line;
    // Holds only what must survive a rebuild. Colours are left out, so an editor with another
    // accent still gives the same lines.
    line << typeid(c).name() << ' ' << Describe(c.GetRECT()) << " param " << c.GetParamIdx() << " hidden "
         << c.IsHidden() << " blend " << c.GetBlend().weight << " mouse " << !c.GetIgnoreMouse();
    if (const auto* text = dynamic_cast<const ITextControl*>(&c)) line << " \"" << text->GetStr() << '"';
    lines.push_back(line.str());
  }
  // Tags are recorded as positions, not addresses, so that two editors made of different objects
  // can be compared. A tag nobody carries adds no line and shows up as a shorter list.
  for (int tag = 0; tag < 4; ++tag)
    for (int i = 0; i < ui.NControls(); ++i)
      if (ui.GetControlWithTag(tag) == ui.GetControl(i))
        lines.push_back("tag " + std::to_string(tag) + " at " + std::to_string(i));
  return lines;
}

// IColor takes alpha first, then red, green and blue.
const IColor kBackground(255, 10, 10, 10);
const IColor kPanel(255, 20, 20, 20);

class EditorLayoutTest : public PresetTest {
protected:
  // No parent window is needed. The cast relies on the plug-in's graphics being the headless kind
  // in this test build.
  IGraphicsHeadless& Open() {
    delay.OpenWindow(nullptr);
    return static_cast<IGraphicsHeadless&>(*delay.GetUI());
  }
  // A new accent colour: the next idle tick rebuilds the editor.
  void Restyle(int accentIndex) {
    delay.SetAccentSetting(accentIndex);
    delay.TickIdle();
  }
  // The index is the attach order, the same as in ExpectedRows.
  IControl* Control(IGraphics& ui, int index) { return ui.GetControl(index); }
  // Changes the parameter the way an edit in the editor does. The time rows are brought in line
  // only by a later UpdateLinkedControls or a rebuild.
  void SetParamValue(int idx, double value) { delay.ChangeParamFromUI(idx, value); }
};

TEST_F(EditorLayoutTest, AttachesEveryControlInItsPlaceWithItsParameterAndTag) {
  SetParamValue(kLink, 0); // else the TIME R row shows the TIME L parameters
  IGraphicsHeadless& ui = Open();
  const std::vector<Row>& rows = ExpectedRows();
  // Both counts are asserted before the loop, which indexes the two lists with the same number.
  ASSERT_EQ(ui.NControls(), 61);
  ASSERT_EQ(rows.size(), 61u);
  for (int i = 0; i < ui.NControls(); ++i) {
    SCOPED_TRACE("control " + std::to_string(i));
    const IControl& c = *ui.GetControl(i);
    const Row& row = rows[static_cast<size_t>(i)];
    // typeid on a reference gives the dynamic type of the control, not IControl.
    EXPECT_EQ(std::type_index(typeid(c)), row.type) << typeid(c).name();
    const IRECT& r = c.GetRECT();
    // The small tolerance absorbs float rounding in computed edges, such as the logo's right one.
    EXPECT_NEAR(r.L, row.bounds.L, 1e-3);
    EXPECT_NEAR(r.T, row.bounds.T, 1e-3);
    EXPECT_NEAR(r.R, row.bounds.R, 1e-3);
    EXPECT_NEAR(r.B, row.bounds.B, 1e-3);
    EXPECT_EQ(c.GetParamIdx(), row.param);
    if (row.tag != kNoTag) {
      EXPECT_EQ(ui.GetControlWithTag(row.tag), &c);
    }
    if (row.text) {
      // The cast throws if the control is not a text control, so a row may give a text only for
      // those.
      EXPECT_STREQ(dynamic_cast<const ITextControl&>(c).GetStr(), row.text);
    }
    EXPECT_EQ(c.GetGroup(), "");
  }
  // Tags 0 to 3 are the ones in use; 4 is the first free one.
  EXPECT_EQ(ui.GetControlWithTag(4), nullptr);
  EXPECT_TRUE(Control(ui, 1)->GetIgnoreMouse()) << "the panel lets the mouse through to the knobs";
}

TEST_F(EditorLayoutTest, AReopenAndARestyleBuildTheSameEditorAndForgetTheOldControls) {
  // Each compared after an idle tick, which writes the status line into the new controls.
  Open();
  delay.TickIdle();
  const std::vector<std::string> first = Signature(*delay.GetUI());
  delay.CloseWindow();
  // With no editor, a change of Sync must not reach the controls of the closed one.
  SetParamValue(kSync, 0);
  delay.UpdateLinkedControls();
  // Puts Sync back, so that the reopened editor starts from the same state as the first.
  SetParamValue(kSync, 1);
  IGraphicsHeadless& ui = Open();
  delay.TickIdle();
  EXPECT_EQ(Signature(ui), first);

  // Kept only to compare addresses. The restyle removes this control, so the pointer must not be
  // followed afterwards.
  const IControl* oldTimeLKnob = Control(ui, 15);
  Restyle(3); // blue
  ASSERT_NE(Control(ui, 15), oldTimeLKnob) << "rebuilt";
  // The graphics object stays the same through a restyle and only its controls are replaced, so
  // the reference from Open can still be used.
  const std::vector<std::string> restyled = Signature(ui);
  ASSERT_EQ(restyled.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(restyled[i], first[i]) << i;
  // The new controls follow Sync, not the removed ones.
  SetParamValue(kSync, 0);
  delay.UpdateLinkedControls();
  // Control 15 is the TIME L knob in milliseconds and 17 the note knob on the same spot. With Sync
  // off the first must show and the second hide.
  EXPECT_FALSE(Control(ui, 15)->IsHidden());
  EXPECT_TRUE(Control(ui, 17)->IsHidden());

  // Rebuilds while Sync is off, which shows that a new layout reads the current parameters and
  // does not assume the defaults.
  Restyle(0); // green
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.f);
  EXPECT_EQ(ui.NControls(), 61);
  EXPECT_FALSE(Control(ui, 15)->IsHidden()) << "the rebuilt rows start from the current Sync";
}

TEST_F(EditorLayoutTest, TheTimeRowsFollowSyncAndLink) {
  SetParamValue(kSync, 1);
  SetParamValue(kLink, 1);
  IGraphicsHeadless& ui = Open();
  // Slots per row: time knob, time caption, note knob, note caption.
  const int rows[2][4] = {{15, 16, 17, 18}, {20, 21, 22, 23}};
  // Checks all eight controls, hidden ones too. With Sync and Link on, control 22 is visible,
  // bound to the left note, drawn at 45 % and deaf to the mouse; control 20 is hidden but already
  // bound to the left time.
  auto expectRows = [&](bool sync, bool link) {
    SCOPED_TRACE(std::string("sync ") + (sync ? "on" : "off") + ", link " + (link ? "on" : "off"));
    for (int row = 0; row < 2; ++row)
      for (int slot = 0; slot < 4; ++slot) {
        const IControl& c = *Control(ui, rows[row][slot]);
        const bool time = slot < 2;
        EXPECT_EQ(c.IsHidden(), time ? sync : !sync) << row << "/" << slot;
        const bool copy = row == 1 && link;
        const int own = time ? (row == 0 ? kTimeL : kTimeR) : (row == 0 ? kNoteL : kNoteR);
        EXPECT_EQ(c.GetParamIdx(), copy ? (time ? kTimeL : kNoteL) : own);
        EXPECT_FLOAT_EQ(c.GetBlend().weight, copy ? 0.45f : 1.f);
        EXPECT_EQ(c.GetIgnoreMouse(), copy);
        // A control that is bound to another parameter must also take over that parameter's value.
        EXPECT_DOUBLE_EQ(c.GetValue(), delay.GetParam(c.GetParamIdx())->GetNormalized());
      }
  };
  expectRows(true, true);
  // Different times on the two sides make a wrong binding visible, since equal ones would give the
  // same knob position either way.
  SetParamValue(kTimeL, 700);
  SetParamValue(kTimeR, 300);
  SetParamValue(kLink, 0);
  delay.UpdateLinkedControls();
  expectRows(true, false);
  SetParamValue(kSync, 0);
  delay.UpdateLinkedControls();
  expectRows(false, false);
  SetParamValue(kLink, 1);
  delay.UpdateLinkedControls();
  expectRows(false, true);
  // The right knob stands at the position of 700, not at its own parameter's 300.
  EXPECT_DOUBLE_EQ(Control(ui, 20)->GetValue(), delay.GetParam(kTimeL)->GetNormalized());
}

TEST_F(EditorLayoutTest, TheTimeRowsWaitWhileTheUserHoldsOrTypesIntoOneOfThem) {
  SetParamValue(kSync, 0);
  SetParamValue(kLink, 0);
  IGraphicsHeadless& ui = Open();
  IControl& timeRKnob = *Control(ui, 20);
  // Hold the TIME R knob while the host links the sides.
  ui.DispatchMouseDown(342, 316, IMouseMod{true}, 0);
  ASSERT_TRUE(ui.ControlIsCaptured(&timeRKnob));
  SetParamValue(kLink, 1);
  delay.UpdateLinkedControls();
  EXPECT_EQ(timeRKnob.GetParamIdx(), kTimeR) << "not rebound under the pointer";
  ui.DispatchMouseUp(342, 316, IMouseMod{true});
  // Nothing is lost by waiting: the update compares with the current Link again, and this time the
  // knob is free.
  delay.UpdateLinkedControls();
  EXPECT_EQ(timeRKnob.GetParamIdx(), kTimeL) << "the next tick applies it";

  // Type into the TIME R caption while the host unlinks them.
  SetParamValue(kLink, 0);
  // Needed before the click, because a linked copy ignores the mouse and its caption would never
  // open an entry.
  delay.UpdateLinkedControls();
  IControl& timeRCaption = *Control(ui, 21);
  ui.DispatchMouseDown(342, 375, IMouseMod{true}, 1000);
  ui.DispatchMouseUp(342, 375, IMouseMod{true});
  // Without an open entry the check below would test nothing, so the test stops here if the click
  // did not open one.
  ASSERT_EQ(ui.GetControlInTextEntry(), &timeRCaption);
  // Sync on would hide the millisecond caption, and with it the place where the user is typing.
  SetParamValue(kSync, 1);
  delay.UpdateLinkedControls();
  EXPECT_FALSE(timeRCaption.IsHidden()) << "the caption stays while its entry is open";
  IKeyPress escape;
  escape.key = EKey::Escape;
  // Escape closes the entry, and only then may the next update hide the caption.
  ui.DispatchKeyDown(escape);
  ASSERT_EQ(ui.GetControlInTextEntry(), nullptr);
  delay.UpdateLinkedControls();
  EXPECT_TRUE(timeRCaption.IsHidden());
}

TEST_F(EditorLayoutTest, ANoticeOrItsAbsenceSetsTheTitlesRightEdge) {
  IGraphicsHeadless& ui = Open();
  IControl& title = *ui.GetControlWithTag(0);
  // The title ends 10 units left of the notice: 760 becomes 750. An empty rectangle stands for no
  // notice and gives back the full width up to 836.
  FitTitleToUpdatePill(&ui, IRECT(760, 50, 856, 74));
  EXPECT_FLOAT_EQ(title.GetRECT().R, 750.f);
  // The drawing rectangle and the target rectangle are separate in iPlug2, so both have to move.
  EXPECT_FLOAT_EQ(title.GetTargetRECT().R, 750.f);
  FitTitleToUpdatePill(&ui, IRECT());
  EXPECT_EQ(Describe(title.GetRECT()), Describe(IRECT(28, 48, 836, 82)));
  FitTitleToUpdatePill(nullptr, IRECT(760, 50, 856, 74)); // no editor: nothing to do
  EXPECT_FLOAT_EQ(title.GetRECT().R, 836.f);
}

TEST_F(EditorLayoutTest, TheBarsSettingsButtonOpensTheSettingsMenu) {
  IGraphicsHeadless& ui = Open();
  const auto& bar = dynamic_cast<PresetBarControl&>(*Control(ui, 56));
  // The bar is asked where its button lies, so the test holds no position of its own.
  const IRECT button = bar.LayoutParts()[PresetBarControl::Part::Settings];
  ui.DispatchMouseDown(button.MW(), button.MH(), IMouseMod{true}, 0);
  ui.DispatchMouseUp(button.MW(), button.MH(), IMouseMod{true});
  // The menu belongs to control 54, which has an empty rectangle and cannot be clicked itself; the
  // bar's button is what opens it here.
  EXPECT_EQ(ui.GetControlInPopupMenu(), Control(ui, 54));
}

// --- The drawn editor.

IText Text(const char* font, float size, const IColor& color, EAlign align = EAlign::Center) {
  return IText(size, color, font, align);
}

testing::AssertionResult PixelNear(const IGraphics& ui, float x, float y, const IColor& want, int tolerance = 3) {
  // Callers give layout units, and the scale turns them into pixels: at scale 2, x = 222.5 reads
  // pixel 445. Red, green and blue must each lie within the tolerance.
  const float s = ui.GetTotalScale();
  const auto p = PixelAt(ui, static_cast<int>(x * s), static_cast<int>(y * s));
  if (std::abs(p.r - want.R) <= tolerance && std::abs(p.g - want.G) <= tolerance && std::abs(p.b - want.B) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "at (" << x << ", " << y << ") × " << s << ": (" << p.r << ", " << p.g << ", "
                                     << p.b << "), want (" << want.R << ", " << want.G << ", " << want.B << ")";
}

// A colour of alpha a over an opaque one, as the screen shows it.
IColor Over(const IColor& top, const IColor& under) {
  // For alpha 18, a 250 over a 20 gives 20 + 230 × 18 / 255, rounded to 36.
  auto mix = [&](int t, int u) { return static_cast<int>(std::lround(u + (t - u) * top.A / 255.0)); };
  return IColor(255, mix(top.R, under.R), mix(top.G, under.G), mix(top.B, under.B));
}

// How far the brightest pixel of an area rises above a grey (the panel's by default).
double Brightest(const IGraphics& ui, const IRECT& area, const IColor& base = kPanel) {
  const float s = ui.GetTotalScale();
  // Starts at 0, so an area with nothing brighter than the base gives 0 and never a negative
  // number. Only green is read, which is enough for greys and white.
  int most = 0;
  for (int y = static_cast<int>(area.T * s); y < static_cast<int>(area.B * s); ++y)
    for (int x = static_cast<int>(area.L * s); x < static_cast<int>(area.R * s); ++x)
      most = std::max(most, PixelAt(ui, x, y).g - base.G);
  return most;
}

// The parameter is the drawing scale. The tests keep their coordinates in layout units, and the
// helpers convert them.
class EditorPictureTest : public EditorLayoutTest, public testing::WithParamInterface<float> {};

TEST_P(EditorPictureTest, ShowsPanelsDividersTitleHeadersAndTheDefaultValues) {
  IGraphicsHeadless& ui = Open();
  // The scale is set after opening, and the frame tick then draws the picture that the pixel
  // checks read.
  delay.SetUIScale(GetParam());
  ui.TickFrame();
  ASSERT_FLOAT_EQ(ui.GetDrawScale(), GetParam());
  const IColor white(255, 250, 250, 250), dim(107, 250, 250, 250);

  EXPECT_TRUE(PixelNear(ui, 5, 228, kBackground));
  EXPECT_TRUE(PixelNear(ui, 500, 410, kBackground));
  EXPECT_TRUE(PixelNear(ui, 20, 240, kPanel));
  EXPECT_TRUE(PixelNear(ui, 980, 395, kPanel));
  // A divider is one unit wide, so adding 0.5 aims at its middle and stays inside it at both
  // scales.
  for (float x : {222.f, 574.f, 738.f}) {
    EXPECT_TRUE(PixelNear(ui, x + 0.5f, 300, Over(IColor(18, 250, 250, 250), kPanel), 2)) << x;
    EXPECT_TRUE(PixelNear(ui, x + 0.5f, 392, kPanel)) << "the divider ends at 388";
  }

  const IText title = Text("RobotoCondensed-Bold", 25, white, EAlign::Near);
  EXPECT_TRUE(TextDrawnAt(ui, title, "QUELLMOOR-DELAY", IRECT(28, 48, 836, 82), kBackground));
  const IText header = Text("RobotoCondensed-Bold", 19, white, EAlign::Near);
  EXPECT_TRUE(TextDrawnAt(ui, header, "TAPE", IRECT(30, 248, 170, 270), kPanel));
  EXPECT_TRUE(TextDrawnAt(ui, header, "DELAY", IRECT(238, 248, 378, 270), kPanel));
  EXPECT_TRUE(TextDrawnAt(ui, header, "SPACE", IRECT(754, 248, 894, 270), kPanel));
  EXPECT_TRUE(TextDrawnAt(ui, Text("Roboto-Regular", 13.5f, white), "FEEDBACK", IRECT(366, 350, 466, 366), kPanel,
                          IRECT(380, 350, 452, 366)))
      << "clear of the Sync switch's edge";

  const IText value = Text("Roboto-Regular", 12.5f, dim);
  EXPECT_TRUE(TextDrawnAt(ui, value, "30.0 %", IRECT(376, 368, 456, 382), kPanel));
  // Sync and Link start on: both rows show "1/4", TIME R as a 45 % copy of TIME L. The area leaves
  // out the list mark at the caption's right end.
  EXPECT_TRUE(TextDrawnAt(ui, value, "1/4", IRECT(230, 368, 310, 382), kPanel, IRECT(250, 368, 290, 382)));
  // The status line, written by the first idle tick.
  delay.TickIdle();
  // The idle tick only changes the text; the picture shows it after another frame.
  ui.TickFrame();
  EXPECT_TRUE(TextDrawnAt(ui, Text("Roboto-Regular", 12, IColor(77, 250, 250, 250)),
                          "Quellmoor-delay 1.2.1 \xC2\xB7 0 samples latency \xC2\xB7 stereo in",
                          IRECT(150, 421, 850, 437), kBackground, IRECT(300, 421, 700, 437)))
      << "clear of the logo at the box's left end";

  // The logo's knob glyph, 22 px high: the coral pointer above its centre, the white arc at its left.
  EXPECT_TRUE(PixelNear(ui, 39, 424, IColor(255, 252, 120, 92), 12));
  // White 250 over the background of 10 can rise 240 at most, so 200 asks for a nearly solid
  // stroke.
  EXPECT_GT(Brightest(ui, IRECT(29, 427, 33, 431), kBackground), 200);

  // The same caption and knob at 45 %: their brightest pixel rises 0.45 times as far above the panel.
  EXPECT_NEAR(Brightest(ui, IRECT(322, 368, 362, 382)) / Brightest(ui, IRECT(250, 368, 290, 382)), 0.45, 0.06);
  // Blending scales the distance from the panel: a pixel 230 above it rises about 103 at 45 %.
  // Both areas start 8 units inside their knob, so they cover the same part of it, and the right
  // one begins at 324, past the lock's edge at 322.
  EXPECT_NEAR(Brightest(ui, IRECT(324, 290, 368, 342)) / Brightest(ui, IRECT(252, 290, 296, 342)), 0.45, 0.06)
      << "clear of the link lock";
}

TEST_P(EditorPictureTest, AHostTrackNameIsDrawnWithinTheTitleWhateverItsBytes) {
  IGraphicsHeadless& ui = Open();
  delay.SetUIScale(GetParam());
  // Tag 0 is the title, the control that shows the name.
  auto& title = dynamic_cast<ITextControl&>(*ui.GetControlWithTag(0));
  // Invalid bytes, then a name far wider than the title's room.
  title.SetStr(("#1: \xff\xfe " + std::string(200, 'W')).c_str());
  ui.TickFrame();
  EXPECT_GT(Brightest(ui, IRECT(28, 48, 300, 82), kBackground), 200) << "drawn, invalid bytes and all";
  // The long name must fill the title almost to its right edge at 836, or the clipping check below
  // would pass without any text near the edge.
  EXPECT_GT(Brightest(ui, IRECT(700, 48, 835, 82), kBackground), 200);
  // The area lies between the title's edge and the Bypass switch at 866, so any brighter pixel
  // there would be text that spilled over.
  EXPECT_EQ(Brightest(ui, IRECT(838, 40, 864, 90), kBackground), 0) << "clipped to the title's right edge";
}

// Runs each picture test at both scales, each time with a new fixture and a newly opened editor.
INSTANTIATE_TEST_SUITE_P(Scales, EditorPictureTest, testing::Values(1.f, 2.f));

} // namespace
