// Popup menu placement, navigation and drawing.
#include "PopupMenuView.h"

#include "IGraphics.h"
#include "IPopupMenu.h"

#include <algorithm>
#include <cmath>

namespace iplug::igraphics {

namespace {

// Keeps the open menus as a stack of panels, the root first and each submenu after its parent, and
// paints and navigates them. The pointer acts on the topmost panel under it, keys on the last
// panel. Opening a submenu first drops the panels deeper than its parent, so the stack is always a
// single path. Presses and keys return an Outcome: done with a menu and index for a choice, done
// with a null menu for a dismissal, and not done while the menu stays open.
constexpr float kCheckColumn = 20.f;
constexpr float kArrowColumn = 18.f;
constexpr float kTextPadding = 8.f;
const IColor kMenuBackground(255, 248, 248, 248);
const IColor kMenuFrame(255, 120, 120, 120);
const IColor kMenuText(255, 20, 20, 20);
const IColor kMenuDisabledText(255, 150, 150, 150);
const IColor kMenuHighlight(255, 60, 120, 215);
const IColor kMenuHighlightText(255, 255, 255, 255);
const IColor kMenuSeparator(255, 200, 200, 200);

IText MenuTextStyle() { return IText(14.f, kMenuText, "Roboto-Regular", EAlign::Near, EVAlign::Middle); }

} // namespace

PopupMenuView::PopupMenuView(IGraphics& g, IPopupMenu& root, const IRECT& anchor, const IRECT& screen)
    : mScreen(screen) {
  // The anchor's top is the flip line: a menu that does not fit below the anchor ends where the
  // anchor begins.
  mPanels.push_back(MakePanel(g, root, anchor.L, anchor.B, 0.f, anchor.T));
}

PopupMenuView::Panel PopupMenuView::MakePanel(IGraphics& g, IPopupMenu& menu, float x, float y, float minWidth,
                                              float flipAboveY) const {
  float textWidth = 0.f;
  for (int i = 0; i < menu.NItems(); ++i) {
    IRECT ignored;
    textWidth = std::max(textWidth, g.MeasureText(MenuTextStyle(), menu.GetItem(i)->GetText(), ignored));
  }
  const float width = std::min(std::max(minWidth, kCheckColumn + textWidth + kTextPadding + kArrowColumn), mScreen.W());
  const int maxRows = std::max(1, static_cast<int>(std::floor(mScreen.H() / kRowHeight)));
  Panel panel;
  panel.menu = &menu;
  // An empty menu still gets one blank row, and a long one is cut to the whole rows that fit, the
  // rest being reached by scrolling: 30 items on a screen 400 high show 20.
  panel.visibleRows = std::min(std::max(menu.NItems(), 1), maxRows);
  const float height = panel.visibleRows * kRowHeight;
  // Prefers opening above the flip line and otherwise rests on the screen's bottom edge. On a
  // screen from 0 to 400 with an anchor from 360 to 380, five rows would end at 480, so the panel
  // moves to 260 to 360.
  if (y + height > mScreen.B) y = flipAboveY - height >= mScreen.T ? flipAboveY - height : mScreen.B - height;
  y = std::max(y, mScreen.T);
  if (x + width > mScreen.R) x = mScreen.R - width;
  x = std::max(x, mScreen.L);
  panel.rect = IRECT(x, y, x + width, y + height);
  return panel;
}

IRECT PopupMenuView::Area() const {
  IRECT area;
  for (const Panel& panel : mPanels) area = area.Union(panel.rect);
  return area.GetPadded(1.f);
}

bool PopupMenuView::Locate(float x, float y, size_t& panelIndex, int& item) const {
  // Searches from the last panel back, the reverse of the drawing order, because a submenu
  // overlaps its parent and has to win there.
  for (size_t p = mPanels.size(); p-- > 0;) {
    const Panel& panel = mPanels[p];
    if (panel.rect.Contains(x, y)) {
      panelIndex = p;
      // Row under the point plus the scroll offset: 45 below the top with firstVisible 3 is row 2,
      // thus item 5. A row without an item reports -1 but still counts as inside the menu.
      item = panel.firstVisible + static_cast<int>((y - panel.rect.T) / kRowHeight);
      if (item >= panel.menu->NItems()) item = -1;
      return true;
    }
  }
  return false;
}

// The item must have a submenu; the callers check this. The parent reference survives the
// shrinking resize but may dangle after push_back, so that comes last.
void PopupMenuView::OpenSubmenu(IGraphics& g, size_t panelIndex, int item) {
  mPanels.resize(panelIndex + 1);
  Panel& parent = mPanels[panelIndex];
  IPopupMenu* submenu = parent.menu->GetItem(item)->GetSubmenu();
  const float rowTop = parent.rect.T + (item - parent.firstVisible) * kRowHeight;
  Panel panel = MakePanel(g, *submenu, parent.rect.R - 2.f, rowTop, 0.f, rowTop + kRowHeight);
  // MakePanel shifts a panel that would cross the right edge, which would cover the parent. With a
  // parent from 200 to 350, a screen ending at 400 and a width of 120, it returns 280 instead of
  // the requested 348, so the submenu goes to 82 to 202.
  if (panel.rect.L < parent.rect.R - 2.f) { // no room on the right: open on the left
    const float width = panel.rect.W();
    panel.rect.L = std::max(mScreen.L, parent.rect.L + 2.f - width);
    panel.rect.R = panel.rect.L + width;
  }
  mPanels.push_back(panel);
}

PopupMenuView::Outcome PopupMenuView::Activate(IGraphics& g, size_t panelIndex, int item) {
  Panel& panel = mPanels[panelIndex];
  const IPopupMenu::Item* chosen = panel.menu->GetItem(item);
  // A press or Return on such an item leaves the menu open rather than dismissing it.
  if (!chosen || !chosen->GetIsChoosable()) return {};
  if (chosen->GetSubmenu()) {
    OpenSubmenu(g, panelIndex, item);
    return {};
  }
  return {true, panel.menu, item};
}

PopupMenuView::Outcome PopupMenuView::OnMouseDown(IGraphics& g, float x, float y) {
  size_t panelIndex = 0;
  int item = -1;
  if (!Locate(x, y, panelIndex, item)) return {true, nullptr, -1};
  return item >= 0 ? Activate(g, panelIndex, item) : Outcome{};
}

void PopupMenuView::OnMouseMove(IGraphics& g, float x, float y) {
  size_t panelIndex = 0;
  int item = -1;
  // Leaving the panels keeps the highlight and any open submenu.
  if (!Locate(x, y, panelIndex, item)) return;
  Panel& panel = mPanels[panelIndex];
  const IPopupMenu::Item* hovered = panel.menu->GetItem(item);
  panel.highlighted = hovered && hovered->GetIsChoosable() ? item : -1;
  if (hovered && hovered->GetIsChoosable() && hovered->GetSubmenu()) {
    // Reopening on each move along the same row would reset the submenu's own highlight and scroll
    // position.
    const bool alreadyOpen = mPanels.size() > panelIndex + 1 && mPanels[panelIndex + 1].menu == hovered->GetSubmenu();
    if (!alreadyOpen) OpenSubmenu(g, panelIndex, item);
  } else {
    mPanels.resize(panelIndex + 1);
  }
}

void PopupMenuView::MoveHighlight(Panel& panel, int step) {
  const int n = panel.menu->NItems();
  int i = panel.highlighted;
  for (int tries = 0; tries < n; ++tries) {
    // With no highlight, Down starts at the first item and Up at the last. Adding n keeps the
    // remainder non-negative: from 0 of 5, Up gives (0 - 1 + 5) % 5 = 4. At most n tries are made,
    // so a menu without a choosable item keeps its highlight as it was.
    i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
    if (panel.menu->GetItem(i)->GetIsChoosable()) {
      panel.highlighted = i;
      ScrollIntoView(panel);
      return;
    }
  }
}

void PopupMenuView::ScrollIntoView(Panel& panel) {
  if (panel.highlighted < panel.firstVisible)
    panel.firstVisible = panel.highlighted;
  else if (panel.highlighted >= panel.firstVisible + panel.visibleRows)
    panel.firstVisible = panel.highlighted - panel.visibleRows + 1;
}

PopupMenuView::Outcome PopupMenuView::OnKey(IGraphics& g, const IKeyPress& key) {
  Panel& panel = mPanels.back();
  switch (key.key) {
    case EKey::Escape:
      // Escape dismisses the whole menu even from a submenu; Left closes just the last panel and
      // never the root.
      return {true, nullptr, -1};
    case EKey::Up:
      MoveHighlight(panel, -1);
      break;
    case EKey::Down:
      MoveHighlight(panel, +1);
      break;
    case EKey::Left:
      if (mPanels.size() > 1) mPanels.pop_back();
      break;
    case EKey::Right: {
      const IPopupMenu::Item* item = panel.menu->GetItem(panel.highlighted);
      if (item && item->GetIsChoosable() && item->GetSubmenu()) {
        OpenSubmenu(g, mPanels.size() - 1, panel.highlighted);
        MoveHighlight(mPanels.back(), +1);
      }
      break;
    }
    case EKey::Return: {
      const size_t last = mPanels.size() - 1;
      // Read before Activate, which may append a panel and leave the panel reference dangling.
      const bool opensSubmenu =
          panel.menu->GetItem(panel.highlighted) && panel.menu->GetItem(panel.highlighted)->GetSubmenu();
      const Outcome outcome = Activate(g, last, panel.highlighted);
      // The size check covers an item that has a submenu but is not choosable, where nothing was
      // opened.
      if (opensSubmenu && mPanels.size() > last + 1) MoveHighlight(mPanels.back(), +1);
      return outcome;
    }
    default:
      break;
  }
  return {};
}

void PopupMenuView::OnWheel(float x, float y, float delta) {
  for (size_t p = mPanels.size(); p-- > 0;) {
    Panel& panel = mPanels[p];
    if (!panel.rect.Contains(x, y)) continue;
    const int maxFirst = std::max(0, panel.menu->NItems() - panel.visibleRows);
    panel.firstVisible = std::clamp(panel.firstVisible - static_cast<int>(delta), 0, maxFirst);
    // Deeper panels were placed beside a row that has now moved, so they close.
    mPanels.resize(p + 1);
    return;
  }
}

void PopupMenuView::Draw(IGraphics& g) const {
  for (const Panel& panel : mPanels) {
    g.FillRect(kMenuBackground, panel.rect);
    g.DrawRect(kMenuFrame, panel.rect);
    const int last = std::min(panel.menu->NItems(), panel.firstVisible + panel.visibleRows);
    for (int i = panel.firstVisible; i < last; ++i) {
      const IPopupMenu::Item& item = *panel.menu->GetItem(i);
      const float top = panel.rect.T + (i - panel.firstVisible) * kRowHeight;
      const IRECT row(panel.rect.L, top, panel.rect.R, top + kRowHeight);
      if (item.GetIsSeparator()) {
        g.DrawLine(kMenuSeparator, row.L + 4.f, row.MH(), row.R - 4.f, row.MH());
        continue;
      }
      const bool highlighted = i == panel.highlighted;
      if (highlighted) g.FillRect(kMenuHighlight, row.GetPadded(-1.f));
      const IColor textColor = !item.GetEnabled() ? kMenuDisabledText : highlighted ? kMenuHighlightText : kMenuText;
      if (item.GetChecked()) {
        const float cx = row.L + 0.5f * kCheckColumn, cy = row.MH();
        g.PathMoveTo(cx - 5.f, cy);
        g.PathLineTo(cx - 1.5f, cy + 4.f);
        g.PathLineTo(cx + 5.f, cy - 4.5f);
        g.PathStroke(textColor, 1.8f);
      }
      const IRECT textRect(row.L + kCheckColumn, row.T, row.R - kArrowColumn, row.B);
      g.DrawText(MenuTextStyle().WithFGColor(textColor), item.GetText(), textRect);
      if (item.GetSubmenu()) {
        const float ax = row.R - 0.5f * kArrowColumn, ay = row.MH();
        g.FillTriangle(textColor, ax - 3.f, ay - 4.f, ax - 3.f, ay + 4.f, ax + 3.f, ay);
      }
    }
  }
}

} // namespace iplug::igraphics
