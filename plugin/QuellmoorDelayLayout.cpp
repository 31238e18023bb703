// The editor's layout: fonts, colours, text styles and every control with its bounds, parameter,
// tag and callbacks, attached in drawing order.
#include "QuellmoorDelay.h"

#include "CornerScaleControl.h"
#include "EditorCallbacks.h"
#include "FactoryPresets.h"
#include "IControls.h"
#include "LinkLockControl.h"
#include "OutputKnobControl.h"
#include "OutputMeterControl.h"
#include "PillToggleControl.h"
#include "PresetBarControl.h"
#include "ProductInfo.h"
#include "ProductResources.h"
#include "RepeatsDisplayControl.h"
#include "Resources.h"
#include "RingKnobControl.h"
#include "SettingsMenuControl.h"
#include "TapButtonControl.h"
#include "TypedCaptionControl.h"
#include "UpdateMenuItems.h"
#include "UpdatePillControl.h"

#include <memory>

using namespace iplug::igraphics;
using pelloquine::controls::OutputKnobControl;
using pelloquine::controls::PresetBarControl;
using pelloquine::controls::RingKnobControl;
using pelloquine::controls::UpdatePillControl;
using pelloquine::controls::limiter_panel::OutputMeterControl;
using pelloquine::controls::typed_value::TypedCaptionControl;

namespace {

constexpr const char* kRegularFont = "Roboto-Regular";
constexpr const char* kCondensedBoldFont = "RobotoCondensed-Bold";
constexpr const char* kLogoResource = "quellmoor-delay-lockup.svg";

// IColor takes alpha first, so kDim is the near-white of kWhite at 107/255, about 42 % opacity,
// and blends with whatever was drawn beneath it.
const IColor kBackground(255, 10, 10, 10);
const IColor kPanel(255, 20, 20, 20);
const IColor kWhite(255, 250, 250, 250);
const IColor kDim(107, 250, 250, 250);
const IColor kFaint(77, 250, 250, 250);
const IColor kDivider(18, 250, 250, 250);
const IColor kTrack(36, 250, 250, 250);
const IColor kKnobBody(255, 19, 19, 19);
const IColor kKnobPressed(255, 34, 34, 34);
const IColor kEntryBackground(255, 30, 30, 30);
const IColor kSmallDim(97, 250, 250, 250);
const IColor kDuckActivity(166, 250, 250, 250);

// Everything below the preset bar is placed from its own top.
constexpr float kBarHeight = 32.f;
// Measured from the lower edge of the preset bar: the builder's helpers add kBarHeight, so the
// knob row at 284 has its centre at 316 in editor coordinates. Rectangles written out in
// LayoutEditor, and those of the dividers and section headers, are editor coordinates already and
// must not get the offset again.
constexpr float kKnobRowY = 284.f, kKnobCaptionY = 326.f, kValueCaptionY = 343.f;
constexpr float kKnobDiameter = 52.f;
constexpr float kAnchorMin = -135.f, kAnchorCentre = 0.f, kAnchorMax = 135.f;

// Text is centred vertically in its control, so moving or resizing a control's rectangle also
// moves its text; the last argument is the rotation angle.
IText Style(const char* font, float size, const IColor& color, EAlign align = EAlign::Center) {
  return IText(size, color, font, align, EVAlign::Middle, 0.f);
}

// Sets the colours of the text entry box that opens over a control. Of the styles below,
// valueEntry and bar go through here.
IText WithEntryColours(const IText& text) { return text.WithTEColors(kEntryBackground, kWhite); }

struct TextStyles {
  IText title = Style(kCondensedBoldFont, 25.f, kWhite, EAlign::Near);
  IText pill = Style(kRegularFont, 11.5f, kWhite);
  IText toggle = Style(kRegularFont, 11.f, kWhite);
  IText header = Style(kCondensedBoldFont, 19.f, kWhite, EAlign::Near);
  IText knobCaption = Style(kRegularFont, 13.5f, kWhite);
  IText smallCaption = Style(kRegularFont, 12.f, kDim);
  IText value = Style(kRegularFont, 12.5f, kDim);
  IText valueEntry = WithEntryColours(Style(kRegularFont, 12.5f, kWhite));
  IText displayLabel = Style(kRegularFont, 11.5f, kDim, EAlign::Near);
  IText displaySmall = Style(kRegularFont, 10.f, kSmallDim);
  IText meterCaption = Style(kRegularFont, 12.f, kDim);
  IText meterPeak = Style(kRegularFont, 12.f, kWhite);
  IText meterTick = Style(kRegularFont, 10.f, kSmallDim, EAlign::Far);
  IText logo = Style(kCondensedBoldFont, 15.f, kDim, EAlign::Near);
  IText status = Style(kRegularFont, 12.f, kFaint);
  IText bar = WithEntryColours(Style(kRegularFont, 11.f, kWhite));
  IText bubble = Style(kRegularFont, 12.5f, kWhite);
};

// The accent enters the knobs as kX1. The style's own label and value are off because separate
// caption controls show both under the knob.
IVStyle KnobStyle(const IColor& accent) {
  return DEFAULT_STYLE.WithColor(kBG, COLOR_TRANSPARENT)
      .WithDrawFrame(false)
      .WithDrawShadows(false)
      .WithShowLabel(false)
      .WithShowValue(false)
      .WithColor(kFG, kKnobBody)
      .WithColor(kPR, kKnobPressed)
      .WithColor(kX1, accent)
      .WithColor(kFR, kWhite)
      .WithHideCursor(false)
      .WithWidgetFrac(0.92f);
}

// The layout's building steps, bound to the graphics object and the run's styles.
class LayoutBuilder {
public:
  // Keeps a reference to the graphics object and owns the styles, so a builder is meant to live
  // for one layout run only.
  LayoutBuilder(IGraphics& ui, const IColor& accent) : mUi(ui), mKnobStyle(KnobStyle(accent)) {}

  // The reference is valid only as long as the builder, so a callback that outlives the layout run
  // must not capture it.
  const TextStyles& Styles() const { return mStyles; }
  const IVStyle& KnobStyleOfRun() const { return mKnobStyle; }

  // The graphics object takes ownership, and controls attached later are drawn on top. Returning
  // the concrete type lets the caller go on configuring the control or keep a non-owning pointer
  // to it.
  template <typename Control>
  Control* Attach(Control* control, int tag = kNoTag) {
    mUi.AttachControl(control, tag, "");
    return control;
  }

  // x and y are the knob's centre. DRIVE at x = 114, y = 284 with diameter 52 gives r = 26 and the
  // rectangle 88, 290 to 140, 342. If both flags are set, fromMaximum wins over centred.
  RingKnobControl* AddRingKnob(int paramIdx, float x, float y, float diameter, bool centred = false,
                               bool fromMaximum = false) {
    const float r = 0.5f * diameter;
    const float anchor = fromMaximum ? kAnchorMax : centred ? kAnchorCentre : kAnchorMin;
    return Attach(new RingKnobControl(IRECT(x - r, y - r + kBarHeight, x + r, y + r + kBarHeight), paramIdx, mKnobStyle,
                                      anchor, kTrack));
  }

  // The box is 100 wide while knobs can stand closer: DRIVE and WOBBLE are 68 apart, so their
  // boxes overlap and only short centred texts stay clear of each other.
  ITextControl* AddKnobCaption(float x, float y, const char* text, const IText& style) {
    return Attach(new ITextControl(IRECT(x - 50.f, y - 8.f + kBarHeight, x + 50.f, y + 8.f + kBarHeight), text, style,
                                   COLOR_TRANSPARENT));
  }

  TypedCaptionControl* AddValueCaption(int paramIdx, float x, float y) {
    return Attach(new TypedCaptionControl(ValueCaptionRect(x, y), paramIdx, mStyles.value, mStyles.valueEntry));
  }

  // Static and public so that LayoutEditor can put the note captions exactly over the time
  // captions. For x = 270, y = 343 it gives 230, 368 to 310, 382.
  static IRECT ValueCaptionRect(float x, float y) {
    return IRECT(x - 40.f, y - 7.f + kBarHeight, x + 40.f, y + 7.f + kBarHeight);
  }

  // Uses the standard row heights and diameter; a knob of another size or height has to be put
  // together from the single helpers, as RELEASE is. The knob is returned for further set-up,
  // which DUCK needs.
  RingKnobControl* AddKnobGroup(int paramIdx, float x, const char* text, bool centred = false,
                                bool fromMaximum = false) {
    RingKnobControl* knob = AddRingKnob(paramIdx, x, kKnobRowY, kKnobDiameter, centred, fromMaximum);
    AddKnobCaption(x, kKnobCaptionY, text, mStyles.knobCaption);
    AddValueCaption(paramIdx, x, kValueCaptionY);
    return knob;
  }

  // The y values here are editor coordinates, without the kBarHeight offset.
  void AddDivider(float x) { Attach(new IPanelControl(IRECT(x, 248.f, x + 1.f, 388.f), kDivider)); }

  void AddSectionHeader(float x, const char* text) {
    Attach(new ITextControl(IRECT(x, 248.f, x + 140.f, 270.f), text, mStyles.header, COLOR_TRANSPARENT));
  }

private:
  IGraphics& mUi;
  TextStyles mStyles;
  IVStyle mKnobStyle;
};

// The lowest tick is the negative of rangeDb, so a change of the range needs new ticks as well.
OutputMeterControl::Config TapeMeterConfig() {
  OutputMeterControl::Config config;
  config.label = "TAPE";
  config.rangeDb = 36.f;
  config.ticksDb = {0, -12, -24, -36};
  config.showRms = true;
  config.band = TapeMeterRange;
  return config;
}

PresetBarControl::Style PresetBarStyle(const TextStyles& styles) {
  PresetBarControl::Style style;
  style.buttonColor = kPanel;
  style.frameColor = kFaint;
  style.textColor = kWhite;
  style.dimTextColor = kDim;
  style.hoverColor = IColor(20, 250, 250, 250);
  style.warningColor = IColor(255, 255, 157, 46);
  style.text = styles.bar;
  style.scale = 1.f;
  style.caption = "";
  style.backgroundColor = IColor(255, 17, 17, 17);
  style.bottomLineColor = IColor(26, 250, 250, 250);
  // With the bar 1000 wide, these margins put its content between x = 28 and x = 972, in line with
  // the repeats display below.
  style.marginLeft = 28.f;
  style.marginRight = 28.f;
  return style;
}

} // namespace

ArgbColor QuellmoorDelay::LayoutAccentColor() const {
  // A host whose track functions fail must not keep the editor from opening: the palette row's own
  // colour stands in for the track's.
  try {
    return GetAccentColor(255);
  } catch (...) {
    // Passing no track colour leaves the accent index and the opaque alpha to decide the result.
    return AccentColorFor(GetAccentIndex(), std::nullopt, 255);
  }
}

// Builds all controls anew. Resources and fonts come first, then the controls from back to front;
// mLinkedControls is refilled on the way with pointers that the graphics object owns.
void QuellmoorDelay::LayoutEditor(IGraphics* ui) {
  // Whatever the previous controls were, none of them may be reached from here on.
  ForgetLinkedControls();
  // Comes before LoadFont and LoadSVG, which ask for their files by name.
  iplug::igraphics::RegisterResources(product::EmbeddedResources());
  // The first argument is the id the text styles refer to, so a font used in TextStyles must be
  // loaded here under the same id.
  ui->LoadFont(kRegularFont, "Roboto-Regular.ttf");
  ui->LoadFont(kCondensedBoldFont, "RobotoCondensed-Bold.ttf");
  // A resize then does not run the layout again, so the controls and the pointers kept to them
  // survive it.
  ui->SetLayoutOnResize(false);

  // Resolved once per run: a changed accent reaches the controls through another layout run, which
  // SetAccentSetting asks for with mRestyleRequest.
  const ArgbColor accentArgb = LayoutAccentColor();
  const IColor accent(accentArgb.a, accentArgb.r, accentArgb.g, accentArgb.b);
  LayoutBuilder build(*ui, accent);
  const TextStyles& styles = build.Styles();

  ui->AttachPanelBackground(kBackground);
  ui->EnableMouseOver(true);

  build.Attach(new IPanelControl(IRECT(14.f, 96.f, 986.f, 402.f), kPanel));
  // mLastTitle carries the title over from an earlier editor. The rectangle runs to x = 836 and so
  // overlaps the update pill, which starts at 696; the pill's callback passes its rectangle to
  // FitTitleToUpdatePill.
  build.Attach(
      new ITextControl(IRECT(28.f, 48.f, 836.f, 82.f), mLastTitle.empty() ? product::kTitleText : mLastTitle.c_str(),
                       styles.title, COLOR_TRANSPARENT),
      kTitleTag);
  build.Attach(new PillToggleControl(IRECT(866.f, 47.f, 972.f, 77.f), kBypass, "ACTIVE", "BYPASSED", styles.pill, 1.f,
                                     accent, true));
  // The display gets a function instead of data, so it can ask for the current repeats whenever it
  // needs them.
  build.Attach(new RepeatsDisplayControl(IRECT(28.f, 108.f, 972.f, 232.f), accent, styles.displayLabel,
                                         styles.displaySmall, [this] { return MakeRepeatsNow(*this); }),
               kRepeatsDisplayTag);

  build.AddSectionHeader(30.f, "TAPE");
  build.Attach(new OutputMeterControl(IRECT(14.f, 282.f, 90.f, 380.f), IRECT(50.f, 290.f, 64.f, 348.f), accent,
                                      styles.meterCaption, styles.meterPeak, styles.meterTick, TapeMeterConfig()),
               kMeterTag);
  build.AddKnobGroup(kDrive, 114.f, "DRIVE", true);
  build.AddKnobGroup(kWobble, 182.f, "WOBBLE");
  build.AddDivider(222.f);

  build.AddSectionHeader(238.f, "DELAY");
  // The array takes its size from kLinkedRows but lists two rows: a larger count would leave
  // zeroed rows with a null label, a smaller one would not compile.
  const struct {
    float x;
    int timeParam, noteParam;
    const char* label;
  } sides[kLinkedRows] = {{270.f, kTimeL, kNoteL, "TIME L"}, {342.f, kTimeR, kNoteR, "TIME R"}};
  // Slots 0 and 1 hold the time knob and its value, slots 2 and 3 the note knob and its value;
  // code using mLinkedControls depends on this order. Both pairs share the same rectangles, so
  // only one pair may show at a time, while the name caption serves both.
  for (int row = 0; row < kLinkedRows; ++row) {
    const auto& side = sides[row];
    auto& linked = mLinkedControls[row];
    linked[0] = build.AddRingKnob(side.timeParam, side.x, kKnobRowY, kKnobDiameter);
    linked[1] = build.AddValueCaption(side.timeParam, side.x, kValueCaptionY);
    linked[2] = build.AddRingKnob(side.noteParam, side.x, kKnobRowY, kKnobDiameter);
    // The final false leaves out the parameter's unit label.
    linked[3] = build.Attach(new ICaptionControl(LayoutBuilder::ValueCaptionRect(side.x, kValueCaptionY),
                                                 side.noteParam, styles.value, COLOR_TRANSPARENT, false));
    build.AddKnobCaption(side.x, kKnobCaptionY, side.label, styles.knobCaption);
  }
  // Centred at x = 306, midway between the knobs at 270 and 342. Its rectangle overlaps both knobs
  // by 6, so it is attached after them to lie on top.
  build.Attach(
      new LinkLockControl(IRECT(290.f, 302.f, 322.f, 330.f), kLink, accent, [this] { LinkCopyLeftToRight(*this); }));
  build.AddKnobGroup(kFeedback, 416.f, "FEEDBACK");
  build.Attach(new PillToggleControl(IRECT(462.f, 288.f, 558.f, 312.f), kSync, "HOST SYNC", "HOST SYNC", styles.toggle,
                                     1.f, accent, false));
  auto* tap = build.Attach(new TapButtonControl(IRECT(462.f, 318.f, 558.f, 342.f), kTap, styles.toggle, accent));
  // A predicate rather than a fixed flag, so the button can follow the sync switch without a new
  // layout.
  tap->SetIsDisabled([this] { return IsSyncOn(*this); });
  build.Attach(new PillToggleControl(IRECT(462.f, 348.f, 558.f, 372.f), kPingPong, "PING PONG", "PING PONG",
                                     styles.toggle, 1.f, accent, false));
  build.AddDivider(574.f);

  build.AddSectionHeader(590.f, "TONE");
  build.AddKnobGroup(kLowCut, 622.f, "LOW CUT");
  // Anchored at the maximum where LOW CUT is anchored at the minimum: a high cut takes away more
  // the further it is turned down.
  build.AddKnobGroup(kHighCut, 698.f, "HIGH CUT", false, true);
  build.AddDivider(738.f);

  build.AddSectionHeader(754.f, "SPACE");
  build.AddKnobGroup(kWidth, 784.f, "WIDTH", true);
  RingKnobControl* duck = build.AddKnobGroup(kDuck, 842.f, "DUCK");
  duck->SetActivity(DuckActivityValue(mAudioShared), kDuckActivity);
  // Smaller and higher than the row: centre 288 and diameter 34 give the rectangle 879, 303 to
  // 913, 337.
  build.AddRingKnob(kDuckRelease, 896.f, 288.f, 34.f);
  build.AddKnobCaption(896.f, 327.f, "RELEASE", styles.smallCaption);
  build.AddValueCaption(kDuckRelease, 896.f, 344.f);
  build.AddRingKnob(kMix, 950.f, kKnobRowY, kKnobDiameter);
  build.AddKnobCaption(950.f, kKnobCaptionY, "MIX", styles.knobCaption);
  build.AddValueCaption(kMix, 950.f, kValueCaptionY);

  // The linked controls are new, so the state remembered for the previous ones must not count as
  // applied to them. All slots have to be filled before the update runs.
  mLinkedState = -1;
  UpdateLinkedControls();

  // The settings menu's update item acts through the notice, so the notice exists first.
  auto* updatePill = new UpdatePillControl(
      IRECT(696.f, 47.f, 856.f, 77.f),
      UpdatePillControl::Style{IColor(255, 252, 120, 92), IColor(255, 253, 146, 124), IColor(255, 10, 10, 10),
                               styles.pill},
      mUpdateCheck.get(), [this](const IRECT& pillRect) { FitTitleToUpdatePill(GetUI(), pillRect); });
  // Shared by the two callbacks below, which keep it alive after this method returns. It works on
  // the pill, so the pill must live as long as the settings menu can call it.
  auto updateItems = std::make_shared<UpdateMenuItems>(*updatePill);
  SettingsMenuControl::Callbacks settings;
  settings.getInputMode = [this] { return GetInputModeSetting(); };
  settings.setInputMode = [this](int mode) { SetInputModeSetting(mode); };
  settings.getWindowScale = [this] { return GetUIScale(); };
  settings.setWindowScale = [this](float scale) { SetWindowScaleSetting(scale); };
  settings.getAccent = [this] { return GetAccentSetting(); };
  settings.setAccent = [this](int accentIndex) { SetAccentSetting(accentIndex); };
  settings.addUpdateItems = [updateItems](IPopupMenu& menu) { updateItems->AddUpdateMenuItems(menu); };
  settings.onUpdateItem = [updateItems](int index) { updateItems->HandleUpdateMenuItem(index); };
  // The settings struct is moved from here and must not be used afterwards. The pointer is kept
  // for the preset bar, whose button opens this menu.
  auto* settingsMenu = build.Attach(new SettingsMenuControl(std::move(settings), product::kVersionText));
  build.Attach(updatePill);

  PresetBarControl::Callbacks presets;
  presets.userPresetNames = [this] { return mPresets.UserPresetNames(); };
  presets.currentPresetName = [this] { return mPresets.GetCurrentPresetName(); };
  presets.loadUserPreset = [this](const std::string& name) { mPresets.LoadUserPresetByName(name); };
  presets.savePresetAs = [this](const std::string& name) { mPresets.SavePresetAsRequest(name); };
  presets.deleteUserPreset = [this](const std::string& name) { mPresets.DeleteUserPresetByName(name); };
  presets.isPresetModified = [this] { return mPresets.IsCurrentPresetModified(); };
  // The built-in names come from the module's own list and need no plug-in instance, hence the
  // empty capture.
  presets.factoryPresetNames = [] { return FactoryPresetNames(); };
  presets.loadFactoryPreset = [this](const std::string& name) { mPresets.LoadFactoryPreset(name); };
  presets.isCurrentPresetFactory = [this] { return mPresets.IsCurrentPresetFactory(); };
  build.Attach(
      new PresetBarControl(IRECT(0.f, 0.f, 1000.f, kBarHeight), PresetBarStyle(styles), std::move(presets),
                           [settingsMenu](const IRECT& button) { OpenSettingsMenuAt(*settingsMenu, button); }));

  // The logo is drawn 22 high with its width following the proportions: 200 by 40 becomes 110
  // wide, ending at x = 138. The height check keeps the division from meeting zero, and text
  // stands in if the image did not load.
  const ISVG logo = ui->LoadSVG(kLogoResource, "px", 72.f);
  if (logo.IsValid() && logo.H() > 0.f)
    build.Attach(new ISVGControl(IRECT(28.f, 418.f, 28.f + 22.f * logo.W() / logo.H(), 440.f), logo));
  else
    build.Attach(
        new ITextControl(IRECT(28.f, 420.f, 300.f, 438.f), product::kTitleText, styles.logo, COLOR_TRANSPARENT));
  build.Attach(new ITextControl(IRECT(150.f, 421.f, 850.f, 437.f), "", styles.status, COLOR_TRANSPARENT), kStatusTag);
  build.Attach(new OutputKnobControl(
      IRECT(926.f, 390.f, 996.f, 440.f), kOutput, build.KnobStyleOfRun(),
      OutputKnobControl::Style{kTrack, kEntryBackground, kTrack, styles.bubble, styles.valueEntry}));
  // The remembered status belongs to the previous run's control; clearing it keeps that text from
  // passing as already shown in the new one.
  mLastStatus.clear();
  // Attached last, so it stays on top in the corner.
  build.Attach(new CornerScaleControl(IRECT(986.f, 442.f, 998.f, 454.f)));
}
