// The settings menu's "Check for updates" item, which reaches the update check through the update notice.
#pragma once

#include "IPopupMenu.h"
#include "UpdatePillControl.h"

#include <optional>

// Bound to the settings menu's update callbacks (UI thread). The menu is answered later than it is
// built, and the check may be switched meanwhile (by another instance, say): a choice therefore
// switches to the opposite of what the menu showed, which is what the user asked for.
class UpdateMenuItems {
public:
  // The notice outlives the menu's callbacks: both die with the editor's graphics context.
  explicit UpdateMenuItems(pelloquine::controls::UpdatePillControl& updatePill) : mUpdatePill(updatePill) {}

  // Appends "Check for updates", checked while checking is on, and a separator.
  void AddUpdateMenuItems(iplug::igraphics::IPopupMenu& menu);
  // Item 0 switches checking and redraws the notice, whose next poll shows or hides the pill.
  void HandleUpdateMenuItem(int index);

private:
  pelloquine::controls::UpdatePillControl& mUpdatePill;
  std::optional<bool> mShownEnabled; // the check mark of the last menu built
};
