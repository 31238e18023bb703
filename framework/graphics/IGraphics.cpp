// The graphics object: size and scale, the control list, the frame loop, overlays and services.
#include "IGraphics.h"

#include "Font.h"
#include "IControls.h"
#include "IGEditorDelegate.h"
#include "MessageBoxView.h"
#include "PopupMenuView.h"
#include "Resources.h"
#include "TextEntry.h"
#include "Unicode.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace iplug::igraphics {

namespace {

// A dirty rectangle grows by this much so that one-pixel outlines on a control's edge are redrawn.
constexpr float kDirtyPadding = 0.75f;
// Past this many separate dirty rectangles a frame redraws their bounding box instead.
constexpr size_t kMaxDirtyRects = 8;
constexpr size_t kMaxUrlBytes = 2048;

// A draw scale that is not finite or not positive counts as 1.
float UsableScale(float scale) { return std::isfinite(scale) && scale > 0.f ? scale : 1.f; }

} // namespace

bool IsOpenableUrl(const char* url) {
  if (!url) return false;
  const size_t length = std::strlen(url);
  constexpr const char* kScheme = "https://";
  if (length > kMaxUrlBytes || length <= std::strlen(kScheme) || std::strncmp(url, kScheme, std::strlen(kScheme)) != 0)
    return false;
  for (size_t i = 0; i < length; ++i) {
    // Without the cast, bytes above 0x7F would be negative where char is signed and would be
    // refused as control characters.
    const auto c = static_cast<unsigned char>(url[i]);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// A draw scale of 0 or NaN becomes 1, and 10 is clamped to 4. Building the back buffer also marks
// the whole editor dirty, so the first tick draws everything.
IGraphics::IGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float drawScale)
    : mDelegate(delegate),
      mWidth(width),
      mHeight(height),
      mFPS(fps),
      mDrawScale(std::clamp(UsableScale(drawScale), kMinDrawScale, kMaxDrawScale)) {
  ResizeBackBuffer();
  PublishSnapshot();
}

IGraphics::~IGraphics() {
  // Controls go first, while the drawing context and the delegate are still there for their
  // destructors. The delegate must outlive this object, since the closed snapshot is published to
  // it last.
  mControls.clear();
  if (mContext) cairo_destroy(mContext);
  if (mBackBuffer) cairo_surface_destroy(mBackBuffer);
  EditorSnapshot closed;
  closed.open = false;
  mDelegate.PublishEditorSnapshot(closed);
}

void IGraphics::PublishSnapshot() { mDelegate.PublishEditorSnapshot({true, mWidth, mHeight, mDrawScale}); }

// Replaces surface and context together, so a pointer taken from BackBuffer() earlier is no longer
// valid. At least one pixel is kept each way when the physical size truncates to zero.
void IGraphics::ResizeBackBuffer() {
  if (mContext) cairo_destroy(mContext);
  if (mBackBuffer) cairo_surface_destroy(mBackBuffer);
  mBackBuffer =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, PhysicalWidth()), std::max(1, PhysicalHeight()));
  mContext = cairo_create(mBackBuffer);
  cairo_font_options_t* options = cairo_font_options_create();
  // Unhinted outlines at exact positions: measuring and drawing agree at every scale.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(mContext, options);
  // The context took its own copy of the options, so they can be freed here.
  cairo_font_options_destroy(options);
  BeginDrawing();
  InvalidateArea(GetBounds()); // the new buffer is blank
}

void IGraphics::BeginDrawing() {
  // cairo_scale multiplies into the current matrix, so it starts from identity. With draw scale
  // 1.5 and platform scale 2, logical 10 lands on device pixel 30.
  cairo_identity_matrix(mContext);
  const double scale = GetTotalScale();
  cairo_scale(mContext, scale, scale);
  cairo_new_path(mContext);
}

void IGraphics::Resize(int width, int height, float scale, bool needsPlatformResize) {
  // The hook may change width and height in place; its answer is not used here, only the adjusted
  // values.
  mDelegate.ConstrainEditorResize(width, height);
  if (!std::isfinite(scale)) return;
  scale = std::clamp(scale, kMinDrawScale, kMaxDrawScale);
  // An unchanged request stops here, which ends any loop between host and editor over the same
  // size.
  if (width == mWidth && height == mHeight && scale == mDrawScale) return;
  // Stored before anyone is told: a host answering synchronously finds the new values.
  mWidth = width;
  mHeight = height;
  mDrawScale = scale;
  PublishSnapshot();
  for (auto& control : mControls) control->OnResize();
  ResizeBackBuffer();
  SetAllControlsDirty();
  if (mLayoutOnResize) mDelegate.LayoutUI(this);
  // Runs last, on the new values: 600 by 400 at draw scale 1.5 and platform scale 2 asks for 1800
  // by 1200.
  if (needsPlatformResize) mDelegate.EditorResizeFromUI(PhysicalWidth(), PhysicalHeight(), true);
}

// Logical size and draw scale stay as they are; only the number of device pixels changes, so the
// buffer is rebuilt and the host is told the new physical size.
void IGraphics::SetScreenScale(float scale) {
  mScreenScale = UsableScale(scale);
  ResizeBackBuffer();
  mDelegate.EditorResizeFromUI(PhysicalWidth(), PhysicalHeight(), true);
  for (auto& control : mControls) control->OnRescale();
  SetAllControlsDirty();
}

IControl* IGraphics::AttachControl(IControl* control, int tag, const char* group) {
  // Ownership is taken before any hook runs, so the control must come from new and is deleted if a
  // hook throws.
  std::unique_ptr<IControl> owned(control);
  if (tag >= 0) {
    // Negative tags are not registered. With a duplicate, emplace keeps the first control, and
    // that is the one GetControlWithTag goes on finding.
    const bool fresh = mTags.emplace(tag, control).second;
    assert(fresh && "control tag attached twice");
    (void)fresh;
  }
  control->SetDelegateAndGraphics(&mDelegate, this);
  control->OnInit();
  control->OnResize();
  control->OnRescale();
  control->SetGroup(group);
  mControls.push_back(std::move(owned));
  // Called once the control is in the list, unlike the hooks above, which run before GetControl
  // can reach it.
  control->OnAttached();
  return control;
}

void IGraphics::AttachPanelBackground(const IPattern& pattern) {
  auto* panel = new IPanelControl(GetBounds(), pattern);
  panel->SetDelegateAndGraphics(&mDelegate, this);
  panel->OnInit();
  panel->OnResize();
  panel->OnRescale();
  // Goes to the front so that it is drawn beneath the rest, which moves the index of each existing
  // control up by one.
  mControls.insert(mControls.begin(), std::unique_ptr<IControl>(panel));
  panel->OnAttached();
}

IControl* IGraphics::GetControlWithTag(int tag) const {
  const auto it = mTags.find(tag);
  return it != mTags.end() ? it->second : nullptr;
}

IControl* IGraphics::GetControl(int index) const {
  return index >= 0 && index < NControls() ? mControls[static_cast<size_t>(index)].get() : nullptr;
}

void IGraphics::ForControlWithParam(int paramIdx, const std::function<void(IControl*)>& func) const {
  // The callback runs inside this loop over the list, so it must not attach or remove controls.
  for (const auto& control : mControls)
    if (control->IsBoundToParam(paramIdx)) func(control.get());
}

void IGraphics::SetAllControlsDirty() {
  for (auto& control : mControls) control->SetDirty(false);
}

// Drops unfinished entries, menus and waiting completions without telling their owners, yet still
// ends the host gestures they held.
void IGraphics::CancelInteractions() {
  CloseTextEntry();
  mPendingText = {};
  if (mPopup) {
    // The menu took over the gesture of the press that opened it. Handing the parameters back lets
    // EndPressGesture close them.
    mPopupGestureParams.swap(mPressGestureParams);
    ClosePopupMenu();
    EndPressGesture();
  }
  if (mPendingMenu.pending) {
    // The selection is discarded, but the gesture waiting with it still has to end.
    mPressGestureParams = std::move(mPendingMenu.gestureParams);
    mPendingMenu = {};
    EndPressGesture();
  }
  ReleaseCapture(true);
}

void IGraphics::RemoveAllControls() {
  // Capture, hover, tags and overlay owners are raw pointers into mControls, so they are let go
  // before the list is cleared.
  CancelInteractions();
  ClearMouseOver(false);
  SetMouseCursor(ECursor::ARROW);
  mTags.clear();
  mControls.clear();
  InvalidateArea(GetBounds());
}

// --- Frame loop.

void IGraphics::DirtyRegion::Add(const IRECT& r) {
  if (r.W() <= 0.f || r.H() <= 0.f) return;
  IRECT merged = r;
  // Absorb every rectangle the new one touches, so the list stays disjoint and short.
  for (size_t i = 0; i < rects.size();) {
    if (rects[i].Intersects(merged)) {
      merged = merged.Union(rects[i]);
      rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
      // The grown box may now touch rectangles already passed. With A at x 0..10, y 0..10 and B at
      // x 5..30, y 20..30, a new x 20..30, y 5..25 misses A but absorbs B, and the union x 5..30,
      // y 5..30 then overlaps A.
      i = 0;
    } else {
      ++i;
    }
  }
  rects.push_back(merged);
  if (rects.size() > kMaxDirtyRects) {
    IRECT all;
    for (const IRECT& each : rects) all = all.Union(each);
    rects.assign(1, all);
  }
}

void IGraphics::InvalidateArea(const IRECT& area) { mDirtyRegion.Add(area.Intersect(GetBounds())); }

void IGraphics::TickFrame() {
  // A tick from inside a drawing pass is ignored. While a message box is up, its modal loop does
  // the drawing, and dirty flags wait until it closes.
  if (mInFrame || mMessageBox) return;
  mInFrame = true;
  // Comes before the dirty scan, so controls changed by host automation are drawn in this same
  // frame.
  mDelegate.SendAudioRoadChangesToEditor();
  // Flags are cleared one by one as they are collected, so a flag raised by a later control's
  // IsDirty (for an earlier control) survives to the next frame.
  for (size_t i = 0; i < mControls.size(); ++i) {
    IControl& control = *mControls[i];
    if (control.IsDirty()) {
      control.ClearDirty();
      mDirtyRegion.Add(control.GetRECT().GetPadded(kDirtyPadding).Intersect(GetBounds()));
    }
  }
  DirtyRegion region;
  // Taken out before drawing: an area invalidated by a control's Draw lands in the fresh region
  // and is kept for the next frame.
  std::swap(region, mDirtyRegion);
  const float scale = GetTotalScale();
  for (const IRECT& area : region.rects) {
    const IRECT aligned = area.GetPixelAligned(scale).Intersect(GetBounds());
    if (aligned.W() <= 0.f || aligned.H() <= 0.f) continue;
    DrawRegion(aligned);
    const int x = static_cast<int>(std::floor(aligned.L * scale)), y = static_cast<int>(std::floor(aligned.T * scale));
    // Rounding outward can pass the truncated buffer size, hence the min below. A width of 333 at
    // total scale 1.5 gives 499.5, which rounds up to 500, while the buffer has 499 columns.
    const int r = static_cast<int>(std::ceil(aligned.R * scale)), b = static_cast<int>(std::ceil(aligned.B * scale));
    PresentFrame(x, y, std::min(r, PhysicalWidth()) - x, std::min(b, PhysicalHeight()) - y);
  }
  mInFrame = false;
}

void IGraphics::DrawRegion(const IRECT& area) {
  cairo_surface_flush(mBackBuffer);
  BeginDrawing();
  // The save and restore confine the clip and the CLEAR operator to this wipe; otherwise the
  // controls below would be drawn with them.
  cairo_save(mContext);
  cairo_rectangle(mContext, area.L, area.T, area.W(), area.H());
  cairo_clip(mContext);
  cairo_set_operator(mContext, CAIRO_OPERATOR_CLEAR);
  cairo_paint(mContext);
  cairo_restore(mContext);
  const float scale = GetTotalScale();
  for (size_t i = 0; i < mControls.size(); ++i) {
    IControl& control = *mControls[i];
    // Later controls are drawn over earlier ones. The first one is drawn even when hidden, so the
    // wiped area still gets its background.
    if (control.IsHidden() && i != 0) continue;
    // Uses the same padding as the dirty collection, so a neighbour's edge outline is restored
    // when only its padding lies in the area.
    const IRECT clip = control.GetRECT().GetPadded(kDirtyPadding).GetPixelAligned(scale).Intersect(area);
    if (clip.W() > 0.f && clip.H() > 0.f) DrawControlClipped(control, clip);
  }
  DrawOverlays(area);
  cairo_surface_flush(mBackBuffer);
}

void IGraphics::DrawControlClipped(IControl& control, const IRECT& clip) {
  cairo_save(mContext);
  cairo_rectangle(mContext, clip.L, clip.T, clip.W(), clip.H());
  cairo_clip(mContext);
  cairo_new_path(mContext);
  control.Draw(*this);
  cairo_restore(mContext);
  // The path is not part of cairo's saved state: never let one control's path reach the next.
  cairo_new_path(mContext);
}

void IGraphics::DrawOverlays(const IRECT& area) {
  cairo_save(mContext);
  cairo_rectangle(mContext, area.L, area.T, area.W(), area.H());
  cairo_clip(mContext);
  // The order sets the stacking: a menu covers a text entry, and a message box covers both.
  if (mTextEntry) mTextEntry->Draw(*this);
  if (mPopup) mPopup->Draw(*this);
  if (mMessageBox) mMessageBox->Draw(*this);
  cairo_restore(mContext);
  cairo_new_path(mContext);
}

bool IGraphics::WritePNG(const char* path) const {
  // Writes what was last drawn; areas still waiting for a tick appear in their old state.
  cairo_surface_flush(mBackBuffer);
  return cairo_surface_write_to_png(mBackBuffer, path) == CAIRO_STATUS_SUCCESS;
}

// --- Text entry, popup menus, message boxes.

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int valIdx) {
  if (mTextEntry) return;
  mTextEntryOwner = &control;
  mTextEntryValIdx = valIdx;
  // Remembered now so that DeliverPendingCompletions can tell whether the slot was bound to
  // another parameter in the meantime. A negative valIdx means free text with no parameter.
  mTextEntryParam = valIdx >= 0 ? control.GetParamIdx(valIdx) : kNoParameter;
  const bool numericOnly = mTextEntryParam != kNoParameter;
  mTextEntry = std::make_unique<TextEntry>(bounds, text, SanitizeUtf8(str), control.GetTextEntryLength(), numericOnly);
  InvalidateArea(bounds.GetPadded(1.f));
  control.SetDirty(false);
  PlatformTextEntryOpened();
}

void IGraphics::CloseTextEntry() {
  if (!mTextEntry) return;
  // The bounds are read before the entry is destroyed. Its text is dropped here, not committed.
  InvalidateArea(mTextEntry->Bounds().GetPadded(1.f));
  if (mTextEntryOwner) mTextEntryOwner->SetDirty(false);
  mTextEntry.reset();
  mTextEntryOwner = nullptr;
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx) {
  if (mPopup) return;
  // The press that opened the menu gets no release; its gesture lasts until the menu completes.
  mPopupGestureParams.clear();
  // Must precede ReleaseCapture(true), which would end the gesture. If another control holds the
  // capture, its gesture ends right there.
  if (mCapturedControl == &control) mPopupGestureParams.swap(mPressGestureParams);
  ReleaseCapture(true);
  mPopupOwner = &control;
  // Only the address is kept, so the menu must outlive this call and stay alive until its
  // selection is delivered.
  mPopupMenu = &menu;
  mPopupValIdx = valIdx;
  mPopupParam = valIdx >= 0 ? control.GetParamIdx(valIdx) : kNoParameter;
  mPopup = std::make_unique<PopupMenuView>(*this, menu, bounds, GetBounds());
  InvalidateArea(mPopup->Area());
}

// Leaves mPopupGestureParams alone; the caller must move those parameters on so that their
// gestures end.
void IGraphics::ClosePopupMenu() {
  if (!mPopup) return;
  InvalidateArea(mPopup->Area());
  mPopup.reset();
  mPopupOwner = nullptr;
  mPopupMenu = nullptr;
}

EMsgBoxResult IGraphics::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                        IMsgBoxCompletionHandlerFunc completionHandler) {
  // A second box is refused while one is open, and its completion handler is not called.
  if (mMessageBox) return kNoResult;
  ReleaseCapture(true);
  MessageBoxView box(*this, SanitizeUtf8(text), SanitizeUtf8(caption), type);
  mMessageBox = &box;
  InvalidateArea(GetBounds());
  DrawMessageBoxFrame(box);
  RunModalLoop(box);
  // The box lives on this stack frame, so the pointer is cleared before returning. Clearing it
  // before the handler also lets the handler open another box.
  mMessageBox = nullptr;
  const EMsgBoxResult result = box.Answered() ? box.Result() : box.CancelResult();
  InvalidateArea(GetBounds());
  if (completionHandler) completionHandler(result);
  return result;
}

void IGraphics::DrawMessageBoxFrame(MessageBoxView& box) {
  // Dropping the pending areas loses nothing, because ShowMessageBox invalidates the whole editor
  // once the box closes.
  mDirtyRegion = {};
  DrawRegion(box.Area());
  PresentFrame(0, 0, PhysicalWidth(), PhysicalHeight());
}

ECursor IGraphics::SetMouseCursor(ECursor cursor) {
  const ECursor previous = mCursor;
  if (cursor != mCursor) {
    mCursor = cursor;
    PlatformSetCursor(cursor);
  }
  return previous;
}

bool IGraphics::OpenURL(const char* url, const char* /*windowTitle*/, const char* confirmText, const char* errorText) {
  // Without confirmText no question is asked. A refusal returns false without showing errorText.
  if (confirmText && ShowMessageBox(confirmText, "", kMB_YESNO) != kYES) return false;
  // The launcher runs only for an address that passes the check; a rejected address and a missing
  // launcher both lead to the error text.
  const bool started = IsOpenableUrl(url) && mUrlLauncher && mUrlLauncher(url);
  if (!started && errorText) ShowMessageBox(errorText, "", kMB_OK);
  return started;
}

void IGraphics::DeliverPendingCompletions() {
  if (mPendingText.pending) {
    // Moved out and reset before the owner is called, so a completion the callback causes is
    // neither overwritten nor delivered twice.
    PendingText done = std::move(mPendingText);
    mPendingText = {};
    IControl& owner = *done.owner;
    // Text for a parameter is parsed and normalized, and text that does not parse or gives NaN
    // leaves the value unchanged. Other text goes to the owner as typed.
    if (done.valIdx >= 0 && done.param != kNoParameter) {
      double value = 0.0;
      // Rebound while the entry was open: the text was meant for another parameter.
      if (owner.GetParamIdx(done.valIdx) == done.param &&
          mDelegate.ParamStringToValue(done.param, done.text.c_str(), value) && !std::isnan(value))
        owner.SetValueFromUserInput(mDelegate.ParamToNormalized(done.param, value), done.valIdx);
    } else {
      owner.OnTextEntryCompletion(done.text.c_str(), done.valIdx);
    }
  }
  if (mPendingMenu.pending) {
    PendingMenu done = std::move(mPendingMenu);
    mPendingMenu = {};
    // Set before the owner is called, so it can read the choice from the menu. A dismissed menu
    // skips this and reaches the owner as null.
    if (done.chosenMenu) done.chosenMenu->SetChosenItemIdx(done.chosenIdx);
    // Rebound while the menu was open: its items belong to another parameter.
    const bool rebound = done.param != kNoParameter && done.owner->GetParamIdx(done.valIdx) != done.param;
    if (!rebound) done.owner->OnPopupMenuSelection(done.chosenMenu, done.valIdx);
    // The press gesture closes after the selection, so the value it set lies inside it.
    for (int param : done.gestureParams) mDelegate.EndInformHostOfParamChangeFromUI(param);
  }
}

} // namespace iplug::igraphics
