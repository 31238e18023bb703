// The preset bar as the editor builds it, driven by clicks, pointer moves, scripted menu and entry
// answers, and seen in the pixels; the preset functions are a small in-memory stand-in.
#include "PresetBarControl.h"

#include "TextProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pelloquine::controls {
namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using iplug::igraphics::test::PixelAt;
using iplug::igraphics::test::TextDrawnAt;
using Part = PresetBarControl::Part;
using Log = std::vector<std::string>;

const IColor kWhite(255, 250, 250, 250);
const IColor kDim(107, 250, 250, 250);
const IColor kWarning(255, 255, 157, 46);
const IColor kButton(255, 20, 20, 20);
// Its blue of 90 stands out from the 20 of the buttons and the 17 of the panel, which lets the
// Save as test find the entry's edges by the blue component.
const IColor kEntryBackground(255, 40, 40, 90);
const IColor kPanel(255, 17, 17, 17);

PresetBarControl::Style EditorStyle() {
  PresetBarControl::Style style;
  style.buttonColor = kButton;
  style.frameColor = IColor(77, 250, 250, 250);
  style.textColor = kWhite;
  style.dimTextColor = kDim;
  style.hoverColor = IColor(20, 250, 250, 250);
  style.warningColor = kWarning;
  style.text = IText(11.f, kWhite, "Roboto-Regular", EAlign::Center, EVAlign::Middle, 0.f, kEntryBackground, kWhite);
  style.scale = 1.f;
  style.backgroundColor = IColor(255, 17, 17, 17);
  style.bottomLineColor = IColor(26, 250, 250, 250);
  style.marginLeft = 28.f;
  style.marginRight = 28.f;
  return style;
}

// The plug-in's preset functions, in memory: what the bar asked for is logged.
struct Presets {
  std::vector<std::string> factory = {"Ping and pong", "Warm and wide delay"};
  std::vector<std::string> user;
  std::string current;
  bool currentIsFactory = false;
  bool modified = false;
  // Counts the calls for the user preset names, so tests can tell when the bar reads the list
  // again.
  int userScans = 0;
  Log log;

  // The functions capture this object, so it has to stay alive and in place for as long as the bar
  // may call them.
  PresetBarControl::Callbacks Callbacks() {
    PresetBarControl::Callbacks c;
    c.userPresetNames = [this] {
      ++userScans;
      return user;
    };
    c.currentPresetName = [this] { return current; };
    c.loadUserPreset = [this](const std::string& name) { Load(name, false); };
    // Saving under an existing name adds no second entry, and the list stays sorted. The saved
    // preset becomes the current one, and counts as a user preset even if a factory preset was
    // current before.
    c.savePresetAs = [this](const std::string& name) {
      log.push_back("save " + name);
      if (std::find(user.begin(), user.end(), name) == user.end()) user.push_back(name);
      std::sort(user.begin(), user.end());
      current = name;
      currentIsFactory = false;
    };
    // Removes the name from the list but leaves the current name alone, so a deleted preset can
    // still be the current one.
    c.deleteUserPreset = [this](const std::string& name) {
      log.push_back("delete " + name);
      user.erase(std::remove(user.begin(), user.end(), name), user.end());
    };
    c.isPresetModified = [this] { return modified; };
    c.factoryPresetNames = [this] { return factory; };
    c.loadFactoryPreset = [this](const std::string& name) { Load(name, true); };
    c.isCurrentPresetFactory = [this] { return currentIsFactory; };
    return c;
  }
  // The prefix in the log tells which of the two load functions was called, which matters when a
  // factory and a user preset share a name.
  void Load(const std::string& name, bool isFactory) {
    log.push_back(std::string(isFactory ? "factory " : "user ") + name);
    current = name;
    currentIsFactory = isFactory;
    modified = false;
  }
};

IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}

class Bar : public testing::Test {
protected:
  PresetBarControl& Make(PresetBarControl::Callbacks callbacks, bool withSettings = true,
                         PresetBarControl::Style style = EditorStyle()) {
    PresetBarControl::OpenSettingsFunc settings;
    // Without settings the function stays empty, and the bar then lays out no settings button.
    if (withSettings) settings = [this](const IRECT& r) { mSettingsOpenedAt.push_back(r); };
    mBar = new PresetBarControl(IRECT(0, 0, 1000, 32), std::move(style), std::move(callbacks), std::move(settings));
    Attach(mBar);
    return *mBar;
  }
  PresetBarControl& Make() { return Make(mPresets.Callbacks()); }
  // Behind a panel background, as in the editor (the background never takes the pointer).
  void Attach(PresetBarControl* bar) {
    // The background goes in first so that the bar is drawn on top of it. RemoveAllControls takes
    // both away, which is why it is attached again here for each new bar.
    mGraphics.AttachPanelBackground(kPanel);
    mGraphics.AttachControl(bar);
  }
  // Asks the bar for its layout on each call, so the rectangles belong to the bar that was made
  // last.
  IRECT PartRect(Part part) const { return mBar->LayoutParts()[part]; }
  void Click(Part part) { Click(PartRect(part).MW(), PartRect(part).MH()); }
  // The pointer moves there first, as a person's would.
  void Click(float x, float y) {
    // Where mouse-over is enabled, this move also triggers the bar's hover handling before the
    // press. Where it is not, the press alone counts.
    mGraphics.DispatchMouseMove(x, y, IMouseMod{});
    mTimeMs += 1000; // never a double click
    mGraphics.DispatchMouseDown(x, y, Left(), mTimeMs);
    mGraphics.DispatchMouseUp(x, y, Left());
  }
  void Draw() {
    // Tests change the fake presets behind the bar's back, so the frame has to be forced for the
    // new state to show.
    mGraphics.SetAllControlsDirty();
    mGraphics.TickFrame();
  }
  IText Text(const IColor& color) const { return EditorStyle().text.WithFGColor(color); }
  // The name as drawn in the name box, in the given colour.
  testing::AssertionResult NameReads(const std::string& text, const IColor& color = kWhite) {
    // Rebuilds the rectangle of the name: the box less the bar's own padding at both sides. The
    // last rectangle is 2 px shorter at the top and the bottom, which keeps it off the box's edge.
    const IRECT box = PartRect(Part::Name);
    const float pad = mBar->LayoutParts().pad;
    const IRECT nameRect(box.L + pad, box.T, box.R - pad, box.B);
    return TextDrawnAt(mGraphics, Text(color), text, nameRect, kButton,
                       IRECT(nameRect.L, box.T + 2, nameRect.R, box.B - 2));
  }
  testing::AssertionResult ButtonReads(Part part, const std::string& text, const IColor& color) {
    const IRECT r = PartRect(part);
    return TextDrawnAt(mGraphics, Text(color), text, r, kButton, r.GetPadded(-2));
  }
  // The red component at the middle of an arrow: bright when enabled, dim when not.
  int ArrowRed(Part part) {
    // The arrow covers the middle of its part, so one pixel there is enough to tell the bright
    // colour from the dim one.
    const IRECT r = PartRect(part);
    return PixelAt(mGraphics, static_cast<int>(r.MW()), static_cast<int>(r.MH())).r;
  }

  Presets mPresets;
  // Has to precede mGraphics, which is initialised with it.
  FakeDelegate mDelegate;
  IGraphicsHeadless& mGraphics = iplug::igraphics::test::OpenWithFonts(mDelegate, 1000, 456);
  PresetBarControl* mBar = nullptr;
  std::vector<IRECT> mSettingsOpenedAt;
  uint32_t mTimeMs = 0;
};

TEST_F(Bar, PartsSitWhereTheEditorExpectsThem) {
  Make();
  const PresetBarControl::PartRects parts = mBar->LayoutParts();
  const struct {
    Part part;
    // The parts are 20.48 px high and centred in the 32 px bar: (32 - 20.48) / 2 = 5.76. The
    // arrows are as wide as they are high and touch the name box, which is 210 px wide.
    float l, r;
  } expected[] = {
      {Part::Previous, 22.27f, 42.75f},   {Part::Name, 42.75f, 252.75f},    {Part::Next, 252.75f, 273.23f},
      {Part::Save, 283.47f, 353.10f},     {Part::SaveAs, 356.37f, 426.01f}, {Part::Delete, 429.28f, 498.92f},
      {Part::Settings, 957.05f, 977.53f},
  };
  for (const auto& e : expected) {
    EXPECT_NEAR(parts[e.part].L, e.l, 0.01f) << static_cast<int>(e.part);
    EXPECT_NEAR(parts[e.part].R, e.r, 0.01f) << static_cast<int>(e.part);
    EXPECT_NEAR(parts[e.part].T, 5.76f, 0.01f);
    EXPECT_NEAR(parts[e.part].B, 26.24f, 0.01f);
  }
  // Edges: left and top inside, right and bottom outside; gaps hit nothing.
  EXPECT_EQ(mBar->HitPart(parts[Part::Previous].R, 16), Part::Name);
  EXPECT_EQ(mBar->HitPart(parts[Part::Previous].L, parts[Part::Previous].T), Part::Previous);
  EXPECT_EQ(mBar->HitPart(100, parts[Part::Name].B), Part::None);
  EXPECT_EQ(mBar->HitPart(parts[Part::Delete].R, 16), Part::None);
  // Between the next arrow, which ends at 273.23, and Save, which starts at 283.47. Later tests
  // use this spot as a place on the bar that is no part.
  EXPECT_EQ(mBar->HitPart(278, 16), Part::None);
  EXPECT_EQ(mBar->HitPart(970, 16), Part::Settings);
}

TEST_F(Bar, WithoutSettingsTheNameKeepsItsWidthAndACaptionShiftsTheRow) {
  PresetBarControl::Style style = EditorStyle();
  style.caption = "Presets";
  Make(mPresets.Callbacks(), false, style);
  const PresetBarControl::PartRects parts = mBar->LayoutParts();
  EXPECT_TRUE(parts[Part::Settings].Empty());
  EXPECT_EQ(mBar->HitPart(970, 16), Part::None);
  // The caption moves the row 120 px to the right of its usual 22.27.
  EXPECT_NEAR(parts[Part::Previous].L, 142.27f, 0.01f);
  EXPECT_NEAR(parts[Part::Name].W(), 210.f, 0.01f);
  Draw();
  // The caption starts at the left margin of 28 and ends one padding short of the arrow. It stands
  // on the bar's background, not on a button, hence the panel colour.
  EXPECT_TRUE(TextDrawnAt(mGraphics, Text(kDim).WithAlign(EAlign::Near), "Presets",
                          IRECT(28, 0, parts[Part::Previous].L - parts.pad, 32), kPanel,
                          IRECT(28, 2, parts[Part::Previous].L - parts.pad, 30)));
}

TEST_F(Bar, ANarrowBarShrinksTheNameBoxButNeverBelowOnePartHeight) {
  mBar = new PresetBarControl(IRECT(0, 0, 300, 32), EditorStyle(), mPresets.Callbacks(), [](const IRECT&) {});
  Attach(mBar);
  // The other parts leave no room for 210 px here, so the box stops at 20.48 px, the height of a
  // part.
  EXPECT_NEAR(PartRect(Part::Name).W(), 20.48f, 0.01f);
}

TEST_F(Bar, AFreshInstanceShowsNoPresetWithSaveAndDeleteDim) {
  Make();
  Draw();
  EXPECT_TRUE(NameReads("no preset", kDim));
  EXPECT_TRUE(ButtonReads(Part::Save, "Save", kDim));
  EXPECT_TRUE(ButtonReads(Part::SaveAs, "Save as", kWhite));
  EXPECT_TRUE(ButtonReads(Part::Delete, "Delete", kDim));
  EXPECT_GT(ArrowRed(Part::Previous), 240) << "the factory presets are there to step to";
  EXPECT_GT(ArrowRed(Part::Next), 240);
  EXPECT_GT(PixelAt(mGraphics, 967, 16).r, 80) << "the settings icon's middle bar";
  Click(Part::Save);
  // Two clicks, because the first on an enabled Delete would merely arm it and leave the log empty
  // as well.
  Click(Part::Delete);
  Click(Part::Delete);
  EXPECT_TRUE(mPresets.log.empty());
}

TEST_F(Bar, NextAndPreviousStepThroughAllPresetsAndWrap) {
  mPresets.user = {"Dub", "Tape"};
  Make();
  // The steps run through one list with the factory presets first: two factory entries, then the
  // two user entries.
  Click(Part::Next); // nothing current: the first entry
  Click(Part::Next);
  Click(Part::Next); // on to the user presets
  Click(Part::Next);
  Click(Part::Next); // wraps to the first
  Click(Part::Previous);
  EXPECT_EQ(mPresets.log, (Log{"factory Ping and pong", "factory Warm and wide delay", "user Dub", "user Tape",
                               "factory Ping and pong", "user Tape"}));
  Draw();
  EXPECT_TRUE(NameReads("Tape"));
}

TEST_F(Bar, ACurrentPresetMissingFromTheListStepsToEitherEnd) {
  const struct {
    std::vector<std::string> user;
    Part part;
    const char* loaded;
  } cases[] = {
      {{"Dub", "Tape"}, Part::Next, "factory Ping and pong"},
      {{"Dub", "Tape"}, Part::Previous, "user Tape"},
      {{}, Part::Previous, "factory Warm and wide delay"},
  };
  for (const auto& c : cases) {
    mPresets.user = c.user;
    // A name in neither list has no position to step from, so next takes the first entry and
    // previous the last. With no user presets, the last entry is a factory one.
    mPresets.current = "Deleted meanwhile";
    mPresets.log.clear();
    Make();
    Click(c.part);
    EXPECT_EQ(mPresets.log, Log{c.loaded});
    // Clears the canvas, so that the next bar does not end up on top of this one.
    mGraphics.RemoveAllControls();
  }
}

TEST_F(Bar, AUserPresetNamedLikeAFactoryPresetStepsFromItsOwnKind) {
  // The combined list holds this name twice, at index 0 as a factory preset and at index 2 as a
  // user preset. Next from index 2 gives Zed, whereas a search by name alone would stop at index 0
  // and go on to the second factory preset.
  mPresets.user = {"Ping and pong", "Zed"};
  mPresets.current = "Ping and pong";
  mPresets.currentIsFactory = false;
  Make();
  Click(Part::Next);
  EXPECT_EQ(mPresets.log, Log{"user Zed"});
  // The click above made Zed current, so both the name and its kind are set again before the step
  // back.
  mPresets.current = "Ping and pong";
  mPresets.currentIsFactory = true;
  Click(Part::Previous);
  EXPECT_EQ(mPresets.log.back(), "user Zed") << "from the first factory entry back to the last";
}

TEST_F(Bar, WithoutAnyPresetTheArrowsAreDimAndTheNameOpensNoMenu) {
  mPresets.factory.clear();
  Make();
  Draw();
  EXPECT_LT(ArrowRed(Part::Previous), 130);
  EXPECT_LT(ArrowRed(Part::Next), 130);
  // Taken after the bar was built and drawn, which may read the list too. Mouse-over is off in
  // this test, so the pointer move inside Click adds no scan and the difference is the press
  // alone.
  const int scans = mPresets.userScans;
  Click(Part::Next);
  EXPECT_EQ(mPresets.userScans, scans + 1) << "the click rereads the folder";
  Click(Part::Name);
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
  EXPECT_TRUE(mPresets.log.empty());

  // Added after the bar was built: the click has to reread the list before it steps, or it would
  // still find nothing.
  mPresets.user = {"Found later"};
  Click(Part::Next);
  EXPECT_EQ(mPresets.log, Log{"user Found later"});
}

TEST_F(Bar, WithoutTheFactoryLoaderFactoryPresetsAreNeitherListedNorSteppedTo) {
  PresetBarControl::Callbacks callbacks = mPresets.Callbacks();
  // The names of the factory presets are still supplied, but with no function to load them the bar
  // leaves them out.
  callbacks.loadFactoryPreset = nullptr;
  mPresets.user = {"Dub"};
  Make(std::move(callbacks));
  Click(Part::Next);
  Click(Part::Next);
  // The list has a single entry, so the second step wraps round to the same preset and loads it
  // again.
  EXPECT_EQ(mPresets.log, (Log{"user Dub", "user Dub"}));
}

class BarMenu : public Bar {
protected:
  // Rows of 20 px hang from the name box's bottom-left corner.
  IRECT Row(int row, float left = 42.75f, float top = 26.24f) const {
    return IRECT(left, top + 20.f * row, left + 160.f, top + 20.f * (row + 1));
  }
  static IText MenuText() { return IText(14.f, IColor(255, 20, 20, 20), "Roboto-Regular", EAlign::Near); }
  testing::AssertionResult RowReads(const IRECT& row, const std::string& text) {
    // The text begins 20 px in, after the column that holds the check mark.
    const IRECT textBox(row.L + 20, row.T, row.R, row.B);
    return TextDrawnAt(mGraphics, MenuText(), text, textBox, IColor(255, 248, 248, 248),
                       IRECT(textBox.L, row.T + 1, textBox.L + 80, row.B - 1)); // short of a submenu arrow
  }
  // Whether the row carries a check mark.
  bool Checked(const IRECT& row) {
    // Looks at a square of 14 x 14 px inside the check column and counts the dark pixels. A few
    // are tolerated, so the mark has to cover more than three.
    int dark = 0;
    for (int y = static_cast<int>(row.T) + 3; y < static_cast<int>(row.B) - 3; ++y)
      for (int x = static_cast<int>(row.L) + 3; x < static_cast<int>(row.L) + 17; ++x)
        dark += PixelAt(mGraphics, x, y).r < 150;
    return dark > 3;
  }
  void Key(EKey key) {
    IKeyPress press;
    press.key = key;
    mGraphics.DispatchKeyDown(press);
  }
};

TEST_F(BarMenu, FactoryPresetsSitInASubmenuAboveTheUserPresets) {
  mPresets.user = {"Dub", "Ping and pong"};
  mPresets.current = "Ping and pong";
  Make();
  Click(Part::Name);
  ASSERT_EQ(mGraphics.GetControlInPopupMenu(), mBar);
  Draw();
  EXPECT_TRUE(RowReads(Row(0), "Factory presets"));
  // Row 1 holds the separator, which takes up a full row, so the user presets start at row 2.
  EXPECT_TRUE(RowReads(Row(2), "Dub"));
  EXPECT_TRUE(RowReads(Row(3), "Ping and pong"));
  EXPECT_FALSE(Checked(Row(2)));
  EXPECT_TRUE(Checked(Row(3))) << "the user preset of that name is current";

  // Hovering the first row opens the submenu beside it, 2 px over the root's right edge (the root is
  // as wide as its widest text plus the framework's check, padding and arrow columns).
  mGraphics.DispatchMouseMove(Row(0).MW(), Row(0).MH(), IMouseMod{});
  Draw();
  // The submenu's position depends on the width of the root menu, which is measured here with the
  // same font instead of being fixed.
  float widest = 0;
  for (const char* text : {"Factory presets", "Dub", "Ping and pong"}) {
    IRECT r;
    widest = std::max(widest, mGraphics.MeasureText(MenuText(), text, r));
  }
  // From the root's left edge: 20 for the check column, the widest text, 8 of padding and 18 for
  // the arrow, less the 2 px of overlap.
  const float subLeft = 42.75f + 20 + widest + 8 + 18 - 2;
  EXPECT_TRUE(RowReads(Row(0, subLeft), "Ping and pong"));
  EXPECT_TRUE(RowReads(Row(1, subLeft), "Warm and wide delay"));
  EXPECT_FALSE(Checked(Row(0, subLeft))) << "the factory preset of that name is not current";
  // The two steps end on the submenu's second row, which Return then picks.
  Key(EKey::Down);
  Key(EKey::Down);
  Key(EKey::Return);
  EXPECT_EQ(mPresets.log, Log{"factory Warm and wide delay"});

  Click(Part::Name);
  Click(Row(2).MW(), Row(2).MH());
  EXPECT_EQ(mPresets.log.back(), "user Dub");
  Click(Part::Name);
  mGraphics.DispatchKeyDown(IKeyPress{EKey::Escape, "", false, false, false});
  EXPECT_EQ(mPresets.log.size(), 2u) << "a dismissed menu loads nothing";
}

TEST_F(BarMenu, OnlyFactoryPresetsNeedNoSeparator) {
  mPresets.current = "Warm and wide delay";
  mPresets.currentIsFactory = true;
  Make();
  Click(Part::Name);
  Draw();
  EXPECT_TRUE(RowReads(Row(0), "Factory presets"));
  EXPECT_TRUE(TextDrawnAt(mGraphics, IText(14.f), "", Row(1), kPanel, Row(1).GetPadded(-2)))
      << "the menu ends after one row";
  mGraphics.DispatchMouseMove(Row(0).MW(), Row(0).MH(), IMouseMod{});
  Draw();
  IRECT r;
  // The root has a single row here, so its text alone sets the width.
  const float subLeft = 42.75f + 20 + mGraphics.MeasureText(MenuText(), "Factory presets", r) + 8 + 18 - 2;
  EXPECT_FALSE(Checked(Row(0, subLeft)));
  EXPECT_TRUE(Checked(Row(1, subLeft))) << "the current factory preset";
}

TEST_F(Bar, AFactoryPresetCurrentDimsSaveAndDeleteButNotSaveAs) {
  mPresets.current = "Ping and pong";
  mPresets.currentIsFactory = true;
  Make();
  Draw();
  EXPECT_TRUE(NameReads("Ping and pong"));
  EXPECT_TRUE(ButtonReads(Part::Save, "Save", kDim));
  EXPECT_TRUE(ButtonReads(Part::Delete, "Delete", kDim));
  EXPECT_TRUE(ButtonReads(Part::SaveAs, "Save as", kWhite));
  Click(Part::Save);
  Click(Part::Delete);
  // The second click would delete if the first had armed the button. The check after the redraw
  // shows that it was not armed at all.
  Click(Part::Delete);
  Draw();
  EXPECT_TRUE(ButtonReads(Part::Delete, "Delete", kDim));
  EXPECT_TRUE(mPresets.log.empty());

  // The star marks changes to a factory preset as well, although Save stays unavailable for it.
  mPresets.modified = true;
  Draw();
  EXPECT_TRUE(NameReads("Ping and pong*"));
}

TEST_F(Bar, SaveWritesTheCurrentUserPresetUnderItsOwnName) {
  mPresets.user = {"Dub"};
  mPresets.current = "Dub";
  mPresets.modified = true;
  Make();
  Draw();
  EXPECT_TRUE(NameReads("Dub*"));
  EXPECT_TRUE(ButtonReads(Part::Save, "Save", kWhite));
  Click(Part::Save);
  // Save opens no entry and asks for no name: the current one is passed on without the star shown
  // in the name box.
  EXPECT_EQ(mPresets.log, Log{"save Dub"});
}

TEST_F(Bar, DeleteAsksSureFirstAndAnythingElseDisarmsIt) {
  mPresets.user = {"Dub", "Tape"};
  mPresets.current = "Dub";
  Make();
  // Disarming by moving to another part relies on hover events, which arrive only with mouse-over
  // enabled.
  mGraphics.EnableMouseOver(true);
  Click(Part::Delete);
  Draw();
  EXPECT_TRUE(ButtonReads(Part::Delete, "Sure?", kWarning));
  EXPECT_TRUE(mPresets.log.empty());

  Click(278, 16); // a gap disarms
  Draw();
  EXPECT_TRUE(ButtonReads(Part::Delete, "Delete", kWhite));

  // Moving from Delete onto Save as and back disarms too: the next click arms again.
  Click(Part::Delete);
  mGraphics.DispatchMouseMove(PartRect(Part::SaveAs).MW(), 16, IMouseMod{});
  mGraphics.DispatchMouseMove(PartRect(Part::Delete).MW(), 16, IMouseMod{});
  // Had the button stayed armed, this click would have deleted the preset. The empty log shows
  // that it merely armed it once more.
  Click(Part::Delete);
  EXPECT_TRUE(mPresets.log.empty());

  // A new current preset no longer matches the armed name.
  mPresets.current = "Tape";
  Draw();
  EXPECT_FALSE(ButtonReads(Part::Delete, "Sure?", kWarning));
  Click(Part::Delete);
  EXPECT_TRUE(mPresets.log.empty());
  Click(Part::Delete);
  EXPECT_EQ(mPresets.log, Log{"delete Tape"});

  // The fake keeps a deleted preset as the current one, so a preset that still exists is chosen
  // for the last case.
  mPresets.current = "Dub";
  Click(Part::Delete);
  mGraphics.DispatchMouseLeave(); // leaving the bar disarms
  // Arms the button afresh instead of deleting, so the log keeps its single entry.
  Click(Part::Delete);
  EXPECT_EQ(mPresets.log.size(), 1u);
}

TEST_F(Bar, HoveringAPartHighlightsItAndRescansOnlyWhenComingFromNowhere) {
  mPresets.user = {"Dub"};
  mPresets.current = "Dub";
  Make();
  mGraphics.EnableMouseOver(true);
  Draw();
  // Sampled 3 px inside the button's left edge, where its centred label does not reach, so a
  // change here is the highlight and not the text.
  const int restingRed = PixelAt(mGraphics, static_cast<int>(PartRect(Part::Save).L + 3), 16).r;
  const int scans = mPresets.userScans;
  mGraphics.DispatchMouseMove(PartRect(Part::Save).L + 3, 16, IMouseMod{});
  EXPECT_EQ(mPresets.userScans, scans + 1);
  mGraphics.DispatchMouseMove(PartRect(Part::SaveAs).L + 3, 16, IMouseMod{});
  mGraphics.DispatchMouseMove(PartRect(Part::Save).L + 3, 16, IMouseMod{});
  EXPECT_EQ(mPresets.userScans, scans + 1) << "part to part: no rescan";
  mGraphics.TickFrame();
  // The highlight is white at alpha 20: over a red of 20 it adds about (250 - 20) x 20 / 255 = 18,
  // comfortably more than the 10 asked for.
  EXPECT_GT(PixelAt(mGraphics, static_cast<int>(PartRect(Part::Save).L + 3), 16).r, restingRed + 10);
  // The gap counts as nowhere, so entering the next arrow from it causes the second scan.
  mGraphics.DispatchMouseMove(278, 16, IMouseMod{});
  mGraphics.DispatchMouseMove(PartRect(Part::Next).MW(), 16, IMouseMod{});
  EXPECT_EQ(mPresets.userScans, scans + 2);
}

TEST_F(Bar, SaveAsOpensAWideEntryOverTheNameAndSavesTheTrimmedName) {
  mPresets.current = "Ping and pong";
  mPresets.currentIsFactory = true;
  Make();
  Click(Part::SaveAs);
  ASSERT_EQ(mGraphics.GetControlInTextEntry(), mBar);
  EXPECT_EQ(mBar->GetTextEntryLength(), 80);
  Draw();
  // 220 px centred on the name box: 37.75 to 257.75.
  EXPECT_EQ(PixelAt(mGraphics, 39, 9).b, kEntryBackground.B);
  EXPECT_EQ(PixelAt(mGraphics, 256, 9).b, kEntryBackground.B);
  EXPECT_NE(PixelAt(mGraphics, 36, 9).b, kEntryBackground.B);
  EXPECT_NE(PixelAt(mGraphics, 259, 9).b, kEntryBackground.B);

  IKeyPress type;
  // The blanks and the tab at the ends are dropped, while the space inside the name and the
  // two-byte character are kept.
  type.utf8 = "  My \xC3\xBC preset\t";
  mGraphics.DispatchKeyDown(type); // replaces the selected current name
  mGraphics.DispatchKeyDown(IKeyPress{EKey::Return, "", false, false, false});
  EXPECT_EQ(mPresets.log, Log{"save My \xC3\xBC preset"});
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  Draw();
  EXPECT_TRUE(NameReads("My \xC3\xBC preset"));
  Click(Part::Next); // the saved preset is in the list
  EXPECT_EQ(mPresets.log.back(), "factory Ping and pong");
}

TEST_F(Bar, AnEntryOfBlanksSavesNothing) {
  Make();
  Click(Part::SaveAs);
  IKeyPress type;
  // Nothing is left of this after trimming, and an empty name must not reach the save function.
  type.utf8 = " \t  ";
  mGraphics.DispatchKeyDown(type);
  mGraphics.DispatchKeyDown(IKeyPress{EKey::Return, "", false, false, false});
  EXPECT_TRUE(mPresets.log.empty());
}

TEST_F(Bar, SaveAsWhileAnotherEntryIsOpenOnlyCommitsThatEntry) {
  Make();
  // A bare control that owns the first entry and records the text it gets when that entry closes.
  struct Other : IControl {
    using IControl::IControl;
    void Draw(IGraphics&) override {}
    void OnTextEntryCompletion(const char* str, int) override { texts.push_back(str); }
    Log texts;
  };
  auto* other = static_cast<Other*>(mGraphics.AttachControl(new Other(IRECT(0, 100, 100, 120))));
  // The entry belongs to a control outside the bar, so the press on Save as lands outside the
  // entry and closes it.
  mGraphics.CreateTextEntry(*other, IText(12.f), other->GetRECT(), "theirs", 0);
  Click(Part::SaveAs);
  EXPECT_EQ(other->texts, Log{"theirs"}) << "the press outside committed the open entry";
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr) << "and opened no second one";
  EXPECT_TRUE(mPresets.log.empty());
}

TEST_F(Bar, TheSettingsButtonOpensTheMenuAtItsRectangle) {
  Make();
  Click(967, 16);
  ASSERT_EQ(mSettingsOpenedAt.size(), 1u);
  EXPECT_NEAR(mSettingsOpenedAt[0].L, 957.05f, 0.01f);
  EXPECT_NEAR(mSettingsOpenedAt[0].B, 26.24f, 0.01f);
}

// The plain way of fitting, one character at a time from the end, as a reference.
std::string NaiveFit(const IGraphics& g, const IText& text, const std::string& name, float width) {
  IRECT r;
  // A name that fits is returned as it is, without an ellipsis.
  if (g.MeasureText(text, name.c_str(), r) <= width) return name;
  std::string copy = name;
  while (true) {
    // Walks back over UTF-8 continuation bytes (10xxxxxx) to the byte that starts the character,
    // so the cut never splits one: for a euro sign, E2 82 AC, it stops at E2 and three bytes go at
    // once. Stray continuation bytes at the start have no such byte, so the walk stops at index 0
    // and removes them together.
    size_t end = copy.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(copy[end]) & 0xC0) == 0x80) --end;
    copy.erase(end);
    const std::string candidate = copy + "\xE2\x80\xA6";
    // Checking for an empty copy ends the loop with the ellipsis alone when nothing else fits. It
    // also keeps size() - 1 from wrapping round on the next pass.
    if (g.MeasureText(text, candidate.c_str(), r) <= width || copy.empty()) return candidate;
  }
}

TEST_F(Bar, LongNamesShrinkByWholeCharactersAndKeepTheStar) {
  std::string umlauts;
  for (int i = 0; i < 80; ++i) umlauts += "\xC3\xBC"; // ü, two bytes each
  std::string stray = "\x80\x80\xBF";
  for (int i = 0; i < 60; ++i) stray += "ab\xE2\x82\xAC"; // a euro sign after every two letters
  // The cases cover one-byte, two-byte and three-byte characters, malformed bytes at the start,
  // and a name short enough to stay whole.
  const std::string cases[] = {
      std::string(300, 'W'),
      "A long name for " + umlauts,
      stray, // starts with continuation bytes that belong to no character
      "Short",
  };
  Make();
  const IRECT box = PartRect(Part::Name);
  const float pad = mBar->LayoutParts().pad;
  const float room = box.W() - 2 * pad;
  for (bool modified : {false, true}) {
    for (const std::string& name : cases) {
      // Set without a click: the bar has to pick up the new name and the modified state when it is
      // drawn.
      mPresets.current = name;
      mPresets.modified = modified;
      Draw();
      IRECT r;
      // The star's width is taken off before the name is fitted, so shortening cuts the name and
      // not the star. Unmodified names get the full room.
      const float star = modified ? mGraphics.MeasureText(Text(kWhite), "*", r) : 0.f;
      const std::string expected = NaiveFit(mGraphics, Text(kWhite), name, room - star) + (modified ? "*" : "");
      EXPECT_TRUE(NameReads(expected)) << name.substr(0, 20) << (modified ? " modified" : "");
    }
  }
}

TEST_F(Bar, AMegabyteNameIsFittedLikeItsStart) {
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "Echo \xE2\x80\x94 ";
  Make();
  // Far more than fits the box, so the result depends on the beginning of the name alone.
  mPresets.current = huge;
  mPresets.modified = true;
  Draw();
  const float pad = mBar->LayoutParts().pad;
  IRECT r;
  const float room = PartRect(Part::Name).W() - 2 * pad - mGraphics.MeasureText(Text(kWhite), "*", r);
  // The reference measures the text again for each character it drops, which would take far too
  // long on a megabyte. The first 400 bytes are enough, being wider than the box. One repetition
  // is 9 bytes, so the cut falls after 44 of them and a plain Echo (396 + 4), not inside a dash.
  EXPECT_TRUE(NameReads(NaiveFit(mGraphics, Text(kWhite), huge.substr(0, 400), room) + "*"));
}

} // namespace
} // namespace pelloquine::controls
