// The editor's settings popup menu.
#include "SettingsMenuControl.h"

#include "AccentPalette.h"
#include "IGraphics.h"

#include <cmath>

using iplug::igraphics::IPopupMenu;
using iplug::igraphics::IRECT;

namespace {

// Positions of the menu's sections; the dispatch goes by position alone.
constexpr int kFirstInputItem = 0;
// The three input rows take positions 0 to 2 and their separator takes 3, because separators count
// as positions too.
constexpr int kFirstAccentItem = 4;
constexpr int kFirstWindowItem = 11;
// Five window rows at 11 to 15 and a separator at 16 come first. A row added to any section moves
// every later constant.
constexpr int kFirstUpdateItem = 17;
constexpr int kUpdateItemCount = 2; // "Check for updates" and its separator
// A scale dragged with the corner grip counts as a table row when this close to it.
constexpr float kScaleMatchTolerance = 0.02f;

int Flags(bool checked) { return checked ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags; }

// The end is exclusive: with first 0 and count 3, the separator at index 3 is rejected, and so is
// a negative index.
bool InSection(int index, int first, int count) { return index >= first && index < first + count; }

} // namespace

SettingsMenuControl::SettingsMenuControl(Callbacks callbacks, const char* versionLabel)
    : IControl(IRECT()), mCallbacks(std::move(callbacks)), mVersionLabel(versionLabel ? versionLabel : "") {
  SetIgnoreMouse(true);
  Hide(true);
}

void SettingsMenuControl::BuildSettingsMenu(const IRECT& rect) {
  // Each build starts from an empty menu, otherwise the fixed positions would no longer match the
  // rows.
  mMenu.Clear(true);

  const int inputMode = mCallbacks.getInputMode ? mCallbacks.getInputMode() : 0;
  for (int i = 0; i < static_cast<int>(InputModeNames.size()); ++i)
    mMenu.AddItem(InputModeNames[i], -1, Flags(i == inputMode));
  mMenu.AddSeparator();

  const int accent = mCallbacks.getAccent ? mCallbacks.getAccent() : 0;
  for (int i = 0; i < kNumAccents; ++i) mMenu.AddItem(AccentPalette[i].name, -1, Flags(i == accent));
  mMenu.AddSeparator();

  const float scale = mCallbacks.getWindowScale ? mCallbacks.getWindowScale() : 1.f;
  // The rows lie at least 0.25 apart, so at most one is checked: a scale of 1.01 checks "Window
  // 1x", 1.1 checks none.
  for (const WindowScaleRow& row : WindowScaleTable)
    mMenu.AddItem(row.text, -1, Flags(std::fabs(scale - row.scale) < kScaleMatchTolerance));
  mMenu.AddSeparator();

  // The dispatch counts on two entries here, at 17 and 18. No later section has an action, so
  // without them only the title moves.
  if (mCallbacks.addUpdateItems) mCallbacks.addUpdateItems(mMenu);

  const std::string title = "Quellmoor-delay " + mVersionLabel;
  mMenu.AddItem(title.c_str(), -1, IPopupMenu::Item::kDisabled);

  // Without a UI the menu is still filled and readable through GetMenu, but nothing opens.
  if (GetUI()) GetUI()->CreatePopupMenu(*this, mMenu, rect, 0);
}

void SettingsMenuControl::OnPopupMenuSelection(IPopupMenu* menu, int) {
  if (!menu) // dismissed
    return;
  const int index = menu->GetChosenItemIdx();
  if (InSection(index, kFirstInputItem, static_cast<int>(InputModeNames.size()))) {
    if (mCallbacks.setInputMode) mCallbacks.setInputMode(index - kFirstInputItem);
  } else if (InSection(index, kFirstAccentItem, kNumAccents)) {
    if (mCallbacks.setAccent) mCallbacks.setAccent(index - kFirstAccentItem);
  } else if (InSection(index, kFirstWindowItem, static_cast<int>(WindowScaleTable.size()))) {
    // Index 12, for example, is table row 1 and sets scale 1.
    if (mCallbacks.setWindowScale)
      mCallbacks.setWindowScale(WindowScaleTable[static_cast<size_t>(index - kFirstWindowItem)].scale);
  } else if (InSection(index, kFirstUpdateItem, kUpdateItemCount)) {
    if (mCallbacks.onUpdateItem) mCallbacks.onUpdateItem(index - kFirstUpdateItem);
  }
}
