// A popup menu drawn inside the editor: placement, submenus, pointer and key navigation, scrolling.
#pragma once

#include "IGraphicsStructs.h"

#include <vector>

namespace iplug::igraphics {

class IGraphics;
class IPopupMenu;

class PopupMenuView {
public:
  struct Outcome {
    bool done = false;
    IPopupMenu* menu = nullptr; // the menu holding the chosen item; null when dismissed
    int index = -1;
  };

  // Opens with its top-left corner at the anchor's bottom-left corner, kept inside `screen`.
  PopupMenuView(IGraphics& g, IPopupMenu& root, const IRECT& anchor, const IRECT& screen);

  // Everything the menu covers, for redrawing.
  IRECT Area() const;
  Outcome OnMouseDown(IGraphics& g, float x, float y);
  void OnMouseMove(IGraphics& g, float x, float y);
  Outcome OnKey(IGraphics& g, const IKeyPress& key);
  void OnWheel(float x, float y, float delta);
  void Draw(IGraphics& g) const;

  static constexpr float kRowHeight = 20.f;

private:
  struct Panel {
    IPopupMenu* menu = nullptr;
    IRECT rect;
    int highlighted = -1;
    int firstVisible = 0;
    int visibleRows = 0;
  };

  Panel MakePanel(IGraphics& g, IPopupMenu& menu, float x, float y, float minWidth, float flipAboveY) const;
  void OpenSubmenu(IGraphics& g, size_t panelIndex, int item);
  // Panel and item under a point; false when the point is outside every panel.
  bool Locate(float x, float y, size_t& panelIndex, int& item) const;
  void MoveHighlight(Panel& panel, int step);
  void ScrollIntoView(Panel& panel);
  Outcome Activate(IGraphics& g, size_t panelIndex, int item);

  IRECT mScreen;
  std::vector<Panel> mPanels;
};

} // namespace iplug::igraphics
