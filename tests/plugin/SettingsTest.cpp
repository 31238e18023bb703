// The plug-in's settings callbacks, bound to the settings menu as the editor binds them and chosen in
// the headless editor: window size, input mode with its re-detection, accent colour with its restyle.
#include "PresetFixture.h"

#include "SettingsMenuControl.h"

namespace {

using namespace iplug::igraphics;

// Where the preset bar's settings button would be; the menu's rows of 20 px hang from its bottom.
const IRECT kAnchor(20, 10, 50, 38);

class SettingsTest : public PresetTest {
protected:
  SettingsTest() {
    delay.OpenWindow(nullptr);
    ui = static_cast<IGraphicsHeadless*>(delay.GetUI());
    SettingsMenuControl::Callbacks callbacks;
    callbacks.getInputMode = [this] { return delay.GetInputModeSetting(); };
    callbacks.setInputMode = [this](int mode) { delay.SetInputModeSetting(mode); };
    callbacks.getWindowScale = [this] { return delay.GetUIScale(); };
    callbacks.setWindowScale = [this](float scale) { delay.SetWindowScaleSetting(scale); };
    callbacks.getAccent = [this] { return delay.GetAccentSetting(); };
    callbacks.setAccent = [this](int accent) { delay.SetAccentSetting(accent); };
    menu = static_cast<SettingsMenuControl*>(ui->AttachControl(new SettingsMenuControl(callbacks, "1.2.1")));
    delay.TakeRestyleRequest();
  }

  // The audio thread alone takes the request; a test sees whether it is raised.
  bool RedetectRequested() const { return delay.GetAudioShared().redetectRequest.load(); }

  // Opens the menu and clicks the row, in physical pixels at the editor's current scale.
  void Choose(int row) {
    menu->BuildSettingsMenu(kAnchor);
    ASSERT_EQ(ui->GetControlInPopupMenu(), menu);
    const float scale = ui->GetTotalScale();
    IMouseMod left;
    left.L = true;
    mTimeMs += 1000;
    ui->DispatchMouseDown(40 * scale, (kAnchor.B + 20.f * row + 10.f) * scale, left, mTimeMs);
    ui->DispatchMouseUp(40 * scale, (kAnchor.B + 20.f * row + 10.f) * scale, left);
    ASSERT_EQ(ui->GetControlInPopupMenu(), nullptr);
  }
  bool Checked(int row) {
    menu->BuildSettingsMenu(kAnchor);
    const bool checked = menu->GetMenu().GetItem(row)->GetChecked();
    IKeyPress escape;
    escape.key = EKey::Escape;
    ui->DispatchKeyDown(escape);
    return checked;
  }

  IGraphicsHeadless* ui = nullptr;
  SettingsMenuControl* menu = nullptr;
  uint32_t mTimeMs = 0;
};

TEST_F(SettingsTest, AWindowSizeRescalesTheOpenEditor) {
  EXPECT_TRUE(Checked(12));
  Choose(14); // "Window 1.5x"
  EXPECT_FLOAT_EQ(delay.GetUIScale(), 1.5f);
  EXPECT_FLOAT_EQ(ui->GetDrawScale(), 1.5f);
  EXPECT_EQ(ui->WindowWidth(), 1500);
  EXPECT_TRUE(Checked(14));
  Choose(11); // "Window 0.75x"
  EXPECT_FLOAT_EQ(delay.GetUIScale(), 0.75f);
  EXPECT_TRUE(Checked(11));
}

TEST_F(SettingsTest, ChoosingAutoRestartsTheMonoDetection) {
  EXPECT_TRUE(Checked(0));
  Choose(2);
  EXPECT_EQ(delay.GetInputModeSetting(), 2);
  EXPECT_FALSE(RedetectRequested());
  EXPECT_TRUE(Checked(2));
  Choose(1);
  EXPECT_EQ(delay.GetInputModeSetting(), 1);
  EXPECT_FALSE(RedetectRequested());
  Choose(0);
  EXPECT_EQ(delay.GetInputModeSetting(), 0);
  EXPECT_TRUE(RedetectRequested());
}

TEST_F(SettingsTest, ChoosingAutoWhileAutoStillRestartsTheMonoDetection) {
  EXPECT_FALSE(RedetectRequested());
  Choose(0); // already auto: the user asks for a fresh detection
  EXPECT_TRUE(RedetectRequested());
  EXPECT_EQ(delay.GetInputModeSetting(), 0);
}

TEST_F(SettingsTest, OnlyADifferentAccentRebuildsTheEditor) {
  EXPECT_TRUE(Checked(9)); // a new instance follows the track colour
  Choose(9);
  EXPECT_FALSE(delay.TakeRestyleRequest());
  Choose(5); // "Red"
  EXPECT_EQ(delay.GetAccentSetting(), 1);
  EXPECT_TRUE(delay.TakeRestyleRequest());
  Choose(5);
  EXPECT_FALSE(delay.TakeRestyleRequest());
  EXPECT_TRUE(Checked(5));
}

TEST_F(SettingsTest, AnAccentOutsideThePaletteBecomesGreen) {
  for (int accent : {-1, 6, 99, -2147483647 - 1}) {
    delay.SetAccentSetting(3);
    delay.TakeRestyleRequest();
    delay.SetAccentSetting(accent);
    EXPECT_EQ(delay.GetAccentSetting(), 0) << accent;
    EXPECT_TRUE(delay.TakeRestyleRequest()) << accent;
  }
}

} // namespace
