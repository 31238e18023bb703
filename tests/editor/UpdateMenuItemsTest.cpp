// The settings menu's "Check for updates": its check mark, the switch through the update notice, and
// the pill following it, chosen in the real menu.
#include "UpdateMenuItems.h"

#include "AnnouncingUpdateCheck.h"
#include "FakeDelegate.h"
#include "SettingsMenuControl.h"
#include "UpdateCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using pelloquine::controls::UpdatePillControl;

constexpr int kUpdateRow = 17;
const IRECT kAnchor(20, 10, 50, 38);

class UpdateMenuItemsTest : public testing::Test {
protected:
  UpdateMenuItemsTest() {
    // As the editor builds them: the notice exists before the menu that is bound to it is attached.
    mPill = new UpdatePillControl(IRECT(696, 47, 856, 77), UpdatePillControl::Style{}, &mCheck.Check(), nullptr);
    auto items = std::make_shared<UpdateMenuItems>(*mPill);
    SettingsMenuControl::Callbacks callbacks;
    callbacks.addUpdateItems = [items](IPopupMenu& menu) { items->AddUpdateMenuItems(menu); };
    callbacks.onUpdateItem = [items](int index) { items->HandleUpdateMenuItem(index); };
    mMenu = static_cast<SettingsMenuControl*>(mGraphics.AttachControl(new SettingsMenuControl(callbacks, "1.2.1")));
    mGraphics.AttachControl(mPill);
    mGraphics.TickFrame();
  }

  bool Checked() const { return mMenu->GetMenu().GetItem(kUpdateRow)->GetChecked(); }
  void ChooseUpdateRow() {
    IMouseMod left;
    left.L = true;
    const float y = kAnchor.B + 20.f * kUpdateRow + 10.f;
    mGraphics.DispatchMouseDown(40, y, left, 0);
    mGraphics.DispatchMouseUp(40, y, left);
    ASSERT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
  }
  bool MarkerPresent() const { return std::filesystem::exists(mCheck.MarkerPath()); }

  pelloquine::controls::test::AnnouncingUpdateCheck mCheck;
  FakeDelegate mDelegate;
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless();
  UpdatePillControl* mPill = nullptr;
  SettingsMenuControl* mMenu = nullptr;
};

TEST_F(UpdateMenuItemsTest, SwitchingOffHidesThePillAndOnBringsItBackFromTheCache) {
  ASSERT_FALSE(mPill->GetPillRect().Empty());
  mMenu->BuildSettingsMenu(kAnchor);
  EXPECT_STREQ(mMenu->GetMenu().GetItem(kUpdateRow)->GetText(), "Check for updates");
  EXPECT_TRUE(Checked());
  EXPECT_TRUE(mMenu->GetMenu().GetItem(kUpdateRow + 1)->GetIsSeparator());
  ChooseUpdateRow();
  EXPECT_FALSE(mCheck.Check().IsEnabled());
  EXPECT_TRUE(MarkerPresent());
  mGraphics.TickFrame();
  EXPECT_TRUE(mPill->GetPillRect().Empty());

  mMenu->BuildSettingsMenu(kAnchor);
  EXPECT_FALSE(Checked());
  ChooseUpdateRow();
  EXPECT_TRUE(mCheck.Check().IsEnabled());
  EXPECT_FALSE(MarkerPresent());
  mGraphics.TickFrame();
  EXPECT_EQ(mPill->GetLabel(), "1.3.0 AVAILABLE");
}

TEST_F(UpdateMenuItemsTest, AChoiceSetsTheOppositeOfWhatTheMenuShowed) {
  // Another instance switches checking while this menu is open; the user's choice still means
  // "the opposite of the mark I saw".
  const auto otherInstance = mCheck.MakeCheck();
  for (bool shownOn : {true, false}) {
    mCheck.Check().SetEnabled(shownOn);
    mMenu->BuildSettingsMenu(kAnchor);
    ASSERT_EQ(Checked(), shownOn);
    otherInstance->SetEnabled(!shownOn);
    mCheck.Check().Refresh(); // what this instance's worker would publish
    ASSERT_EQ(mCheck.Check().IsEnabled(), !shownOn);
    ChooseUpdateRow();
    EXPECT_EQ(mCheck.Check().IsEnabled(), !shownOn) << "shown " << shownOn;
    EXPECT_EQ(MarkerPresent(), shownOn);
  }
}

TEST_F(UpdateMenuItemsTest, OnlyTheFirstItemActs) {
  UpdateMenuItems items(*mPill);
  IPopupMenu menu;
  items.AddUpdateMenuItems(menu);
  items.HandleUpdateMenuItem(1);
  items.HandleUpdateMenuItem(-1);
  EXPECT_TRUE(mCheck.Check().IsEnabled());
  EXPECT_FALSE(MarkerPresent());
}

} // namespace
