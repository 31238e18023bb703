// The title row's notice of a newer version: a pill with the announced version that opens its page.
#pragma once

#include "IControl.h"
#include "IGraphicsStructs.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pelloquine::updates {
class UpdateCheck;
}

namespace pelloquine::controls {

// Follows the update check by polling its change counter once per frame (UI thread only). Without an
// announcement it draws nothing and lets every click through to the controls beneath.
class UpdatePillControl : public iplug::igraphics::IControl {
public:
  struct Style {
    iplug::igraphics::IColor fillColor;
    iplug::igraphics::IColor hoverFillColor;
    iplug::igraphics::IColor textColor;
    iplug::igraphics::IText text; // becomes the control's own text style
  };

  // Called with the new pill rectangle whenever it changes; all zero when the pill vanishes.
  using RectChangedFunc = std::function<void(const iplug::igraphics::IRECT& pillRect)>;

  // The check is not owned: the plug-in keeps it alive longer than any editor.
  UpdatePillControl(const iplug::igraphics::IRECT& bounds, const Style& style, updates::UpdateCheck* updateCheck,
                    RectChangedFunc onRectChanged);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void SetText(const iplug::igraphics::IText& text) override;
  bool IsHit(float x, float y) const override;
  bool IsDirty() override;

  // Copies the announcement out of the check and lays the pill out again.
  void SyncWithCheck();

  // For the settings menu's update item, which switches checking through the notice.
  updates::UpdateCheck* GetUpdateCheck() const { return mUpdateCheck; }
  const iplug::igraphics::IRECT& GetPillRect() const { return mPillRect; }
  const std::string& GetLabel() const { return mLabel; }

private:
  Style mStyle;
  updates::UpdateCheck* mUpdateCheck;
  RectChangedFunc mOnRectChanged;
  std::int32_t mSeenChangeCount = -1; // the first poll synchronises
  iplug::igraphics::IRECT mPillRect;  // inside the bounds; all zero = no pill
  std::string mLabel;
  std::string mPageUrl;
  bool mHovered = false;
};

} // namespace pelloquine::controls
