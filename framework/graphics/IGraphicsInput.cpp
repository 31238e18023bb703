// Mouse and key dispatch: hit testing, capture, press gestures, double-clicks, hover, overlays.
#include "IGraphics.h"

#include "IGEditorDelegate.h"
#include "MessageBoxView.h"
#include "PopupMenuView.h"
#include "TextEntry.h"

#include <cmath>

namespace iplug::igraphics {

namespace {

// The second press of a double-click: within this time and distance of the first (Windows defaults).
constexpr uint32_t kDoubleClickMs = 500;
// Compared per axis in physical pixels, so a second press 2 right and 2 down still counts,
// whatever the editor's scale.
constexpr float kDoubleClickPixels = 2.f;

} // namespace

// Controls later in the list lie on top, so the search runs backwards and the first match wins.
// The background at index 0 can take presses and the wheel, but not hover.
IControl* IGraphics::HitTest(float x, float y, bool forMouseOver) const {
  for (size_t i = mControls.size(); i-- > 0;) {
    if (forMouseOver && i == 0) break; // the background is never a mouse-over target
    IControl& control = *mControls[i];
    if (!control.IsHidden() && !control.GetIgnoreMouse() && control.IsHit(x, y)) return &control;
  }
  return nullptr;
}

// Remembers which parameters were begun, so that the release ends exactly those even if the
// control's parameter links change during the press.
void IGraphics::BeginPressGesture(IControl& control) {
  mPressGestureParams.clear();
  for (int v = 0; v < control.NVals(); ++v) {
    const int param = control.GetParamIdx(v);
    if (param != kNoParameter) {
      mPressGestureParams.push_back(param);
      mDelegate.BeginInformHostOfParamChangeFromUI(param);
    }
  }
}

void IGraphics::EndPressGesture() {
  std::vector<int> params;
  // The list is emptied before the delegate is called, so a nested call finds nothing to end
  // twice.
  params.swap(mPressGestureParams);
  for (int param : params) mDelegate.EndInformHostOfParamChangeFromUI(param);
}

// Does nothing without a capture. With endGesture false the begun parameters stay listed and the
// host is not told of an end here.
void IGraphics::ReleaseCapture(bool endGesture) {
  if (!mCapturedControl) return;
  if (endGesture) EndPressGesture();
  mCapturedControl = nullptr;
}

// Leaving is reported only when the target changes, but OnMouseOver repeats on each update over
// the same control.
void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* target = HitTest(x, y, true);
  if (mMouseOverControl && target != mMouseOverControl) mMouseOverControl->OnMouseOut();
  mMouseOverControl = target;
  if (target) target->OnMouseOver(x, y, mod);
}

void IGraphics::ClearMouseOver(bool notify) {
  // Notifying reaches all controls, not just the one last hovered.
  if (notify)
    for (auto& control : mControls) control->OnMouseOut();
  mMouseOverControl = nullptr;
}

// A press goes to the first taker in this order: message box, text entry, popup menu, the control
// already captured, then the control under the pointer.
void IGraphics::DispatchMouseDown(float physX, float physY, const IMouseMod& mod, uint32_t timeMs) {
  const float scale = GetTotalScale();
  const float x = physX / scale, y = physY / scale;
  // Stored before any early return, so the next move measures its delta from this press.
  mLastPhysX = physX;
  mLastPhysY = physY;
  if (mMessageBox) {
    mMessageBox->OnMouseDown(x, y);
    return;
  }
  // Holds back hover updates until the release, even if the press hits no control.
  mButtonHeld = true;
  if (mTextEntry) {
    if (mTextEntry->Bounds().Contains(x, y)) {
      mTextEntry->OnMouseDown(*this, x, mod);
      InvalidateArea(mTextEntry->Bounds().GetPadded(1.f));
    } else {
      // The press commits the entry and goes no further, not even into a double-click.
      CommitTextEntry();
      mLastPress.valid = false;
    }
    DeliverPendingCompletions();
    return;
  }
  if (mPopup) {
    // Handling the press may change the menu's area, so the old and the new one are both redrawn.
    // They are read before CompletePopupMenu closes the menu.
    const IRECT before = mPopup->Area();
    const PopupMenuView::Outcome outcome = mPopup->OnMouseDown(*this, x, y);
    InvalidateArea(before);
    InvalidateArea(mPopup->Area());
    if (outcome.done) CompletePopupMenu(outcome.menu, outcome.index);
    // A press in the menu must not count as the first half of a double-click on a control.
    mLastPress.valid = false;
    DeliverPendingCompletions();
    return;
  }
  if (mCapturedControl) return; // a second button while one is held: no second, unbalanced gesture

  // Middle presses have both flags false and so match each other.
  const bool sameButton = mLastPress.left == mod.L && mLastPress.right == mod.R;
  // The limits are inclusive: 500 ms still makes a double-click, 501 does not.
  const bool isDouble = mLastPress.valid && sameButton && timeMs - mLastPress.timeMs <= kDoubleClickMs &&
                        std::abs(physX - mLastPress.physX) <= kDoubleClickPixels &&
                        std::abs(physY - mLastPress.physY) <= kDoubleClickPixels;
  if (isDouble)
    mLastPress.valid = false; // a third press starts a new sequence
  else
    mLastPress = {true, mod.L, mod.R, timeMs, physX, physY};

  IControl* hit = HitTest(x, y, false);
  if (hit) {
    if (isDouble && !hit->GetDblAsSingleClick()) {
      // No capture: the second release reaches nobody.
      hit->OnMouseDblClick(x, y, mod);
    } else {
      // Capture and gesture come first, so parameter changes made inside OnMouseDown already lie
      // within a gesture.
      mCapturedControl = hit;
      BeginPressGesture(*hit);
      hit->OnMouseDown(x, y, mod);
    }
  }
  // Results of entries and menus are delivered last, once this event's own handling is finished.
  DeliverPendingCompletions();
}

void IGraphics::DispatchMouseUp(float physX, float physY, const IMouseMod& mod) {
  const float scale = GetTotalScale();
  const float x = physX / scale, y = physY / scale;
  mLastPhysX = physX;
  mLastPhysY = physY;
  // Returns before mButtonHeld is cleared, just as a press on the message box returns before it is
  // set.
  if (mMessageBox) return;
  mButtonHeld = false;
  if (IControl* captured = mCapturedControl) {
    // The control handles the release before the gesture ends, so a last value change still
    // belongs to it. If the handler has already dropped the capture, ReleaseCapture does nothing.
    captured->OnMouseUp(x, y, mod);
    ReleaseCapture(true);
    // Hover stood still during the drag and is brought up to date where the pointer ended.
    if (mMouseOverEnabled && !mPopup) UpdateMouseOver(x, y, mod);
  }
  DeliverPendingCompletions();
}

void IGraphics::DispatchMouseMove(float physX, float physY, const IMouseMod& mod) {
  const float scale = GetTotalScale();
  const float x = physX / scale, y = physY / scale;
  // Deltas come from the pointer's physical motion at the scale of this event, so they stay
  // right when the scale changes in the middle of a drag.
  const float dX = (physX - mLastPhysX) / scale, dY = (physY - mLastPhysY) / scale;
  // Updated only after the deltas are taken, but before the returns below, so motion over a
  // message box or menu does not add up into a jump later. At scale 2, 10 physical pixels make a
  // delta of 5.
  mLastPhysX = physX;
  mLastPhysY = physY;
  if (mMessageBox) return;
  if (mPopup) {
    const IRECT before = mPopup->Area();
    mPopup->OnMouseMove(*this, x, y);
    InvalidateArea(before);
    InvalidateArea(mPopup->Area());
    return;
  }
  if (mCapturedControl) {
    // A move event without motion is not passed on as a drag.
    if (dX != 0.f || dY != 0.f) mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
    DeliverPendingCompletions();
    return;
  }
  if (!mButtonHeld && mMouseOverEnabled) UpdateMouseOver(x, y, mod);
  DeliverPendingCompletions();
}

void IGraphics::DispatchMouseWheel(float physX, float physY, const IMouseMod& mod, float delta) {
  const float scale = GetTotalScale();
  const float x = physX / scale, y = physY / scale;
  if (mMessageBox || mTextEntry) return;
  if (mPopup) {
    mPopup->OnWheel(x, y, delta);
    InvalidateArea(mPopup->Area());
    return;
  }
  // A captured control keeps the wheel even when the pointer is over another one.
  if (IControl* target = mCapturedControl ? mCapturedControl : HitTest(x, y, false))
    target->OnMouseWheel(x, y, mod, delta);
  DeliverPendingCompletions();
}

void IGraphics::DispatchMouseLeave() {
  // A drag goes on outside the window, so its capture, cursor and hover state are kept.
  if (mCapturedControl || mMessageBox) return;
  SetMouseCursor(ECursor::ARROW);
  ClearMouseOver(true);
}

// Returns true when the key was consumed. An open message box, entry or menu consumes each key,
// whether or not it has a use for it; otherwise the caller gets it back.
bool IGraphics::DispatchKeyDown(const IKeyPress& key) {
  if (mMessageBox) {
    mMessageBox->OnKey(key);
    // Redrawn at once, and only while the box still waits for an answer.
    if (!mMessageBox->Answered()) DrawMessageBoxFrame(*mMessageBox);
    return true;
  }
  if (mTextEntry) {
    switch (mTextEntry->OnKey(key)) {
      case TextEntry::Outcome::Commit:
        CommitTextEntry();
        break;
      case TextEntry::Outcome::Cancel:
        CloseTextEntry();
        break;
      case TextEntry::Outcome::Editing:
        InvalidateArea(mTextEntry->Bounds().GetPadded(1.f));
        break;
    }
    DeliverPendingCompletions();
    return true;
  }
  if (mPopup) {
    const IRECT before = mPopup->Area();
    const PopupMenuView::Outcome outcome = mPopup->OnKey(*this, key);
    InvalidateArea(before);
    InvalidateArea(mPopup->Area());
    if (outcome.done) CompletePopupMenu(outcome.menu, outcome.index);
    DeliverPendingCompletions();
    return true;
  }
  return false;
}

void IGraphics::DispatchFocusLost() {
  // Losing focus keeps the typed text instead of discarding it.
  if (mTextEntry) CommitTextEntry();
  DeliverPendingCompletions();
}

// Needs an open entry. Text and owner are copied out before the entry closes, and
// DeliverPendingCompletions, called at the end of the dispatchers, hands them on.
void IGraphics::CommitTextEntry() {
  mPendingText = {true, mTextEntryOwner, mTextEntryValIdx, mTextEntryParam, mTextEntry->Text()};
  CloseTextEntry();
}

// Stores the choice for later delivery in the same way as CommitTextEntry. The begun parameters
// move along with it, so their gesture outlives the menu.
void IGraphics::CompletePopupMenu(IPopupMenu* chosenMenu, int chosenIdx) {
  mPendingMenu.pending = true;
  mPendingMenu.owner = mPopupOwner;
  mPendingMenu.chosenMenu = chosenMenu;
  mPendingMenu.chosenIdx = chosenIdx;
  mPendingMenu.valIdx = mPopupValIdx;
  mPendingMenu.param = mPopupParam;
  mPendingMenu.gestureParams = std::move(mPopupGestureParams);
  // A moved-from vector has no guaranteed content, so it is emptied before the menu closes.
  mPopupGestureParams.clear();
  ClosePopupMenu();
}

} // namespace iplug::igraphics
