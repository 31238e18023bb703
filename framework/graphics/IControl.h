// The base of every editor control: rectangles, values bound to parameters, and the hooks that the
// graphics object calls for drawing and mouse input. UI thread only.
#pragma once

#include "IGraphicsStructs.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace iplug {
class IParam;
}

namespace iplug::igraphics {

class IControl;
class IGraphics;
class IGEditorDelegate;
class IPopupMenu;

using IActionFunction = std::function<void(IControl*)>;

class IControl {
public:
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction actionFunc = nullptr);
  IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction actionFunc = nullptr);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // --- Hooks.
  virtual void Draw(IGraphics& g) = 0;
  virtual bool IsDirty() { return mDirty; }
  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  virtual void OnInit() {}
  virtual void OnAttached() {}
  virtual void OnResize() {}
  virtual void OnRescale() {}
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDrag(float /*x*/, float /*y*/, float /*dX*/, float /*dY*/, const IMouseMod& /*mod*/) {}
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();
  virtual void OnMouseWheel(float /*x*/, float /*y*/, const IMouseMod& /*mod*/, float /*d*/) {}
  virtual void OnPopupMenuSelection(IPopupMenu* menu, int valIdx);
  virtual void OnTextEntryCompletion(const char* /*str*/, int /*valIdx*/) {}

  // --- Values.
  int NVals() const { return static_cast<int>(mVals.size()); }
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  bool IsBoundToParam(int paramIdx) const;
  // The parameter bound to the value, or null.
  const IParam* GetParam(int valIdx = 0) const;
  double GetValue(int valIdx = 0) const;
  void SetValue(double value, int valIdx = 0);
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  virtual void SetValueFromUserInput(double value, int valIdx = 0);
  virtual void SetValueToDefault(int valIdx = kNoValIdx);

  // Clips the values to 0..1 and asks for a redraw; with triggerAction the values also go to their
  // parameters as editor changes, to every peer control bound to the same parameter, and to the
  // action function.
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  void ClearDirty() { mDirty = false; }

  // A menu of display texts for a listed parameter, otherwise a text entry with the current display.
  void PromptUserInput(const IRECT& bounds, int valIdx = 0);
  void PromptUserInput(int valIdx = 0) { PromptUserInput(mRECT, valIdx); }

  // --- Rectangles and flags.
  const IRECT& GetRECT() const { return mRECT; }
  void SetRECT(const IRECT& r) { mRECT = r; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetTargetRECT(const IRECT& r) { mTargetRECT = r; }
  void SetTargetAndDrawRECTs(const IRECT& r);
  void Hide(bool hide);
  bool IsHidden() const { return mHidden; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }
  const IBlend& GetBlend() const { return mBlend; }
  const IText& GetText() const { return mText; }
  virtual void SetText(const IText& text) { mText = text; }
  void SetTooltip(const char* tooltip) { mTooltip = tooltip ? tooltip : ""; }
  const char* GetTooltip() const { return mTooltip.c_str(); }
  void SetTextEntryLength(int length) { mTextEntryLength = length; }
  int GetTextEntryLength() const { return mTextEntryLength; }
  void SetDblAsSingleClick(bool single) { mDblAsSingleClick = single; }
  bool GetDblAsSingleClick() const { return mDblAsSingleClick; }
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  void SetActionFunction(IActionFunction func) { mActionFunc = std::move(func); }
  const std::string& GetGroup() const { return mGroup; }

  IGEditorDelegate* GetDelegate() const { return mDelegate; }
  IGraphics* GetUI() const { return mGraphics; }

  // Called by the graphics object while attaching.
  void SetDelegateAndGraphics(IGEditorDelegate* delegate, IGraphics* graphics);
  void SetGroup(const char* group) { mGroup = group ? group : ""; }

protected:
  // Whether this control takes part in the value at valIdx (kNoValIdx: every value).
  bool TouchesValue(int valIdx, int candidate) const { return valIdx == kNoValIdx || valIdx == candidate; }

  IRECT mRECT;
  IRECT mTargetRECT;
  IBlend mBlend;
  IText mText;
  bool mMouseIsOver = false;
  bool mDblAsSingleClick = false;
  bool mDisablePrompt = true;

private:
  struct Value {
    int paramIdx = kNoParameter;
    double value = 0.0;
  };

  std::vector<Value> mVals;
  IActionFunction mActionFunc;
  IGEditorDelegate* mDelegate = nullptr;
  IGraphics* mGraphics = nullptr;
  std::string mTooltip;
  std::string mGroup;
  int mTextEntryLength = 7;
  bool mDirty = true;
  bool mHidden = false;
  bool mIgnoreMouse = false;
};

} // namespace iplug::igraphics
