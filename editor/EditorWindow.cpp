// Editor size and scale arithmetic, in single precision as the layout's sizes are.
#include "EditorWindow.h"

#include <algorithm>
#include <cmath>

namespace {

int RoundHalfAway(float x) { return static_cast<int>(std::lround(x)); }

// Sizes from outside (a state, a preset) may be anything: converted back to int only once they are
// within a range that cannot overflow, which still lies beyond every limit.
int ScaledSize(int size, float scale) {
  constexpr float kLargest = 1e6f;
  return RoundHalfAway(std::min(static_cast<float>(size) * scale, kLargest));
}

// The width that goes with a height: widths are always derived from heights, which is what makes
// the constraint settle (round(round(h * a) / a) == h for a > 1).
int WidthForHeight(int height) { return RoundHalfAway(static_cast<float>(height) * kEditorAspect); }

// A scale from outside (a preset, the settings menu) kept to the editor's range; NaN counts as 1.
float ClampUIScale(float scale) { return std::isnan(scale) ? 1.f : std::clamp(scale, kMinUIScale, kMaxUIScale); }

} // namespace

float UsablePlatformScale(float platformScale) {
  return std::isfinite(platformScale) && platformScale > 0.f ? platformScale : 1.f;
}

bool ConstrainEditorSize(int& width, int& height, float platformScale) {
  const float p = UsablePlatformScale(platformScale);
  // Both limits follow the platform scale, so the logical scale stays within 0.75 to 2.
  const int minHeight = RoundHalfAway(p * kMinEditorHeight), maxHeight = RoundHalfAway(p * kMaxEditorHeight);
  const int minWidth = WidthForHeight(minHeight), maxWidth = WidthForHeight(maxHeight);
  const bool inRange = width >= minWidth && width <= maxWidth && height >= minHeight && height <= maxHeight;
  const int clampedWidth = std::clamp(width, minWidth, maxWidth);
  const int clampedHeight = std::clamp(height, minHeight, maxHeight);
  const bool tooWide = static_cast<float>(clampedWidth) / static_cast<float>(clampedHeight) > kEditorAspect;
  const int fittedHeight = std::clamp(
      tooWide ? clampedHeight : RoundHalfAway(static_cast<float>(clampedWidth) / kEditorAspect), minHeight, maxHeight);
  const int fittedWidth = WidthForHeight(fittedHeight);
  const bool unchanged = fittedWidth == width && fittedHeight == height;
  width = fittedWidth;
  height = fittedHeight;
  return inRange && unchanged;
}

EditorWindow::EditorWindow(iplug::igraphics::IGEditorDelegate& delegate, GraphicsFactory makeGraphics)
    : mDelegate(delegate), mMakeGraphics(std::move(makeGraphics)) {}

float EditorWindow::CurrentPlatformScale() const {
  const iplug::igraphics::IGraphics* ui = mDelegate.GetUI();
  return UsablePlatformScale(ui ? ui->GetPlatformWindowScale() : mPlatformScale.load());
}

iplug::igraphics::IGraphics* EditorWindow::MakeGraphics() const {
  const float p = UsablePlatformScale(mPlatformScale.load());
  const float width = static_cast<float>(mDelegate.GetEditorWidth());
  const float height = static_cast<float>(mDelegate.GetEditorHeight());
  float scale = std::min(height / (p * kEditorHeight), width / (p * kEditorWidth));
  // A stored size that gives no positive scale opens at 1; one from a preset never past the range.
  scale = scale > 0.f ? ClampUIScale(scale) : 1.f;
  return mMakeGraphics(mDelegate, kEditorWidth, kEditorHeight, kEditorFPS, scale);
}

float EditorWindow::GetUIScale() const {
  if (const iplug::igraphics::IGraphics* ui = mDelegate.GetUI())
    return std::trunc(static_cast<float>(ui->Width()) * ui->GetDrawScale()) / kEditorWidth;
  const int width = mDelegate.GetEditorWidth();
  if (width > 0) return static_cast<float>(width) / (UsablePlatformScale(mPlatformScale.load()) * kEditorWidth);
  return 1.f;
}

void EditorWindow::SetUIScale(float scale) {
  scale = ClampUIScale(scale);
  int width = RoundHalfAway(kEditorWidth * scale);
  int height = RoundHalfAway(kEditorHeight * scale);
  // The scale is logical: the constraint works in host pixels at platform scale 1 here.
  ConstrainEditorSize(width, height, 1.f);
  if (iplug::igraphics::IGraphics* ui = mDelegate.GetUI())
    ui->Resize(kEditorWidth, kEditorHeight,
               std::min(static_cast<float>(height) / kEditorHeight, static_cast<float>(width) / kEditorWidth), true);
}

bool EditorWindow::ConstrainEditorResize(int& width, int& height) const {
  // The logical size itself always passes unchanged.
  if (width == kEditorWidth && height == kEditorHeight) return true;
  return ConstrainEditorSize(width, height, CurrentPlatformScale());
}

bool EditorWindow::ConstrainHostViewSize(int& width, int& height) const {
  return ConstrainEditorSize(width, height, CurrentPlatformScale());
}

void EditorWindow::OnParentWindowResize(int width, int height) {
  iplug::igraphics::IGraphics* ui = mDelegate.GetUI();
  if (!ui) return;
  const float p = UsablePlatformScale(ui->GetPlatformWindowScale());
  mPlatformScale.store(p);
  // The host echoing the size the editor asked for (any scale the corner grip gave it, not only
  // one on the aspect's pixel grid): nothing to rescale, so no drift.
  if (width == ui->PhysicalWidth() && height == ui->PhysicalHeight()) {
    mDelegate.SetEditorSize(width, height);
    return;
  }
  ConstrainEditorSize(width, height, p);
  const float scale =
      std::min(static_cast<float>(height) / (p * kEditorHeight), static_cast<float>(width) / (p * kEditorWidth));
  if (std::abs(scale - ui->GetDrawScale()) > 0.001f) ui->Resize(kEditorWidth, kEditorHeight, scale, false);
  mDelegate.SetEditorSize(width, height);
}

void EditorWindow::OnUIOpen() { mDelegate.SendCurrentParamValuesFromDelegate(); }

EditorSize EditorWindow::SizeToSave() const {
  const iplug::igraphics::EditorSnapshot editor = mDelegate.GetEditorSnapshot();
  if (editor.open)
    return {static_cast<int>(static_cast<float>(editor.logicalWidth) * editor.drawScale),
            static_cast<int>(static_cast<float>(editor.logicalHeight) * editor.drawScale)};
  const float p = UsablePlatformScale(mPlatformScale.load());
  return {RoundHalfAway(static_cast<float>(mDelegate.GetEditorWidth()) / p),
          RoundHalfAway(static_cast<float>(mDelegate.GetEditorHeight()) / p)};
}

void EditorWindow::RestoreSize(EditorSize size) {
  if (size.width <= 0 || size.height <= 0 || mDelegate.GetEditorSnapshot().open) return;
  const float p = UsablePlatformScale(mPlatformScale.load());
  int width = ScaledSize(size.width, p), height = ScaledSize(size.height, p);
  // The limits at the last platform scale seen, without touching any graphics object.
  ConstrainEditorSize(width, height, p);
  mDelegate.SetEditorSize(width, height);
}

void EditorWindow::RefreshPlatformScale() {
  if (const iplug::igraphics::IGraphics* ui = mDelegate.GetUI())
    mPlatformScale.store(UsablePlatformScale(ui->GetPlatformWindowScale()));
}
