// The settings menu's "Check for updates" item.
#include "UpdateMenuItems.h"

#include "UpdateCheck.h"

using iplug::igraphics::IPopupMenu;

void UpdateMenuItems::AddUpdateMenuItems(IPopupMenu& menu) {
  pelloquine::updates::UpdateCheck* check = mUpdatePill.GetUpdateCheck();
  const bool enabled = check && check->IsEnabled();
  // Kept for HandleUpdateMenuItem; a missing check is remembered as off.
  mShownEnabled = enabled;
  menu.AddItem("Check for updates", -1, enabled ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags);
  menu.AddSeparator();
}

void UpdateMenuItems::HandleUpdateMenuItem(int index) {
  pelloquine::updates::UpdateCheck* check = mUpdatePill.GetUpdateCheck();
  if (index != 0 || !check) return;
  // If the menu showed checking on and it was switched off meanwhile, the choice still sets it
  // off. Before any menu was built, the current state counts.
  const bool shownEnabled = mShownEnabled.value_or(check->IsEnabled());
  check->SetEnabled(!shownEnabled);
  mUpdatePill.SetDirty(false);
}
