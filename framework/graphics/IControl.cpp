// The control base: value handling, the road from a control's value to its parameter, prompts.
#include "IControl.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IPopupMenu.h"

#include <algorithm>

namespace iplug::igraphics {

IControl::IControl(const IRECT& bounds, int paramIdx, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mVals{{paramIdx, 0.0}}, mActionFunc(std::move(actionFunc)) {}

IControl::IControl(const IRECT& bounds, std::initializer_list<int> params, IActionFunction actionFunc)
    : mRECT(bounds), mTargetRECT(bounds), mActionFunc(std::move(actionFunc)) {
  for (int param : params) mVals.push_back({param, 0.0});
  // An empty list still yields one unbound value, so the default index 0 always has a slot to read
  // and write.
  if (mVals.empty()) mVals.push_back({});
}

// Both pointers are null until this runs and are not owned, which is why the methods below test
// them before use.
void IControl::SetDelegateAndGraphics(IGEditorDelegate* delegate, IGraphics* graphics) {
  mDelegate = delegate;
  mGraphics = graphics;
}

// An index out of range reads as unbound, so callers need to test only for kNoParameter.
int IControl::GetParamIdx(int valIdx) const {
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].paramIdx : kNoParameter;
}

// Rebinding keeps the stored value and asks for a redraw; nothing is sent to the new parameter.
void IControl::SetParamIdx(int paramIdx, int valIdx) {
  if (valIdx < 0 || valIdx >= NVals()) return;
  mVals[static_cast<size_t>(valIdx)].paramIdx = paramIdx;
  SetDirty(false);
}

bool IControl::IsBoundToParam(int paramIdx) const {
  // Unbound values store kNoParameter themselves, so without this test they would count as a match
  // for it.
  return paramIdx != kNoParameter &&
         std::any_of(mVals.begin(), mVals.end(), [&](const Value& v) { return v.paramIdx == paramIdx; });
}

const IParam* IControl::GetParam(int valIdx) const {
  const int param = GetParamIdx(valIdx);
  return param != kNoParameter && mDelegate ? mDelegate->GetParam(param) : nullptr;
}

double IControl::GetValue(int valIdx) const {
  return valIdx >= 0 && valIdx < NVals() ? mVals[static_cast<size_t>(valIdx)].value : 0.0;
}

// A bare store: it neither clips, redraws nor notifies. Callers follow it with SetDirty, which
// does all three.
void IControl::SetValue(double value, int valIdx) {
  if (valIdx >= 0 && valIdx < NVals()) mVals[static_cast<size_t>(valIdx)].value = value;
}

void IControl::SetValueFromDelegate(double value, int valIdx) {
  // A control under the user's hand is not pulled away by automation.
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    // The value came from the parameter's side, so it is not sent back there.
    SetDirty(false);
  }
}

void IControl::SetValueFromUserInput(double value, int valIdx) {
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    SetDirty(true, valIdx);
  }
}

void IControl::SetValueToDefault(int valIdx) {
  for (int v = 0; v < NVals(); ++v) {
    const int param = GetParamIdx(v);
    if (TouchesValue(valIdx, v) && param != kNoParameter && mDelegate)
      SetValue(mDelegate->GetParamDefaultNormalized(param), v);
  }
  // One call after the loop, so the action function runs once and sees all the defaults in place.
  // Unbound values keep what they had.
  SetDirty(true, valIdx);
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
  // Clipping comes before any sending, so the delegate, the peers and the action function see only
  // values within 0..1.
  for (Value& v : mVals) v.value = std::clamp(v.value, 0.0, 1.0);
  mDirty = true;
  if (!triggerAction) return;
  for (int v = 0; v < NVals(); ++v) {
    const int param = GetParamIdx(v);
    if (!TouchesValue(valIdx, v) || param == kNoParameter || !mDelegate) continue;
    const double value = GetValue(v);
    mDelegate->SendParameterValueFromUI(param, value);
    if (mGraphics)
      mGraphics->ForControlWithParam(param, [&](IControl* peer) {
        // Peers are updated through SetValueFromDelegate, whose base version redraws without
        // triggering an action; otherwise two controls on one parameter would keep notifying each
        // other. A peer may bind the parameter at several indices, so all of them are checked.
        if (peer == this) return;
        for (int pv = 0; pv < peer->NVals(); ++pv)
          if (peer->GetParamIdx(pv) == param) peer->SetValueFromDelegate(value, pv);
      });
  }
  // Runs last, when parameters and peers already hold the new value, and also for a control with
  // no parameter at all.
  if (mActionFunc) mActionFunc(this);
}

void IControl::SetTargetAndDrawRECTs(const IRECT& r) {
  mRECT = r;
  mTargetRECT = r;
  // The old hover state belonged to the old rectangle; the next OnMouseOver sets it again. Both
  // rectangles are stored before OnResize because overrides derive their geometry from them.
  mMouseIsOver = false;
  OnResize();
}

void IControl::Hide(bool hide) {
  mHidden = hide;
  SetDirty(false);
}

void IControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& mod) {
  // mDisablePrompt starts out true, so a right press does nothing until a subclass or caller
  // enables prompts.
  if (mod.R) PromptUserInput(mRECT);
}

void IControl::OnMouseDblClick(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) { SetValueToDefault(); }

void IControl::OnMouseOver(float /*x*/, float /*y*/, const IMouseMod& /*mod*/) {
  // Only the first move onto the control causes a redraw, not each move within it.
  if (!mMouseIsOver) {
    mMouseIsOver = true;
    SetDirty(false);
  }
}

void IControl::OnMouseOut() {
  if (mMouseIsOver) {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::OnPopupMenuSelection(IPopupMenu* menu, int valIdx) {
  const int param = GetParamIdx(valIdx);
  if (!menu || valIdx < 0 || param == kNoParameter || mDisablePrompt || !mDelegate) return;
  const auto texts = mDelegate->ParamDisplayTexts(param);
  // The chosen index is used directly in the list of display texts, so PromptUserInput must add
  // its menu items in that same order, with none left out or inserted.
  const int chosen = menu->GetChosenItemIdx();
  if (chosen >= 0 && chosen < static_cast<int>(texts.size()))
    SetValueFromUserInput(mDelegate->ParamToNormalized(param, texts[static_cast<size_t>(chosen)].first), valIdx);
}

void IControl::PromptUserInput(const IRECT& bounds, int valIdx) {
  const int param = GetParamIdx(valIdx);
  if (mDisablePrompt || param == kNoParameter || !mDelegate || !mGraphics) return;
  if (mDelegate->ParamIsListed(param)) {
    IPopupMenu& menu = mGraphics->GetPromptMenu();
    // The menu belongs to the graphics object, so items from an earlier prompt are removed before
    // it is filled again.
    menu.Clear();
    menu.SetRootTitle(mDelegate->ParamName(param).c_str());
    const std::string current = mDelegate->ParamDisplay(param);
    for (const auto& [value, text] : mDelegate->ParamDisplayTexts(param)) {
      IPopupMenu::Item* item = menu.AddItem(text.c_str());
      // The current entry is found by comparing texts, so entries that share a display text are
      // all checked.
      item->SetChecked(text == current);
    }
    mGraphics->CreatePopupMenu(*this, menu, bounds, valIdx);
  } else {
    mGraphics->CreateTextEntry(*this, mText, bounds, mDelegate->ParamDisplay(param).c_str(), valIdx);
  }
}

} // namespace iplug::igraphics
