// The editor's open, close and resize roads, and the values pushed into its controls.
#include "IGEditorDelegate.h"

#include "IGraphics.h"

#include <cmath>

namespace iplug::igraphics {

namespace {

constexpr float kMinHostScale = 0.5f;
constexpr float kMaxHostScale = 8.f;

} // namespace

IGEditorDelegate::IGEditorDelegate(int editorWidth, int editorHeight)
    : mEditorWidth(editorWidth), mEditorHeight(editorHeight) {}

IGEditorDelegate::~IGEditorDelegate() = default;

bool IGEditorDelegate::ConstrainEditorResize(int& /*width*/, int& /*height*/) const { return true; }

// The smaller of the two fits wins, so the whole drawing stays inside the view. A 400 by 300
// editor at platform scale 2 in a 1200 by 750 view compares 750/600 = 1.25 with 1200/800 = 1.5 and
// takes 1.25.
void IGEditorDelegate::OnParentWindowResize(int width, int height) {
  IGraphics* ui = GetUI();
  if (!ui || ui->Width() <= 0 || ui->Height() <= 0) return;
  const float p = ui->GetPlatformWindowScale();
  const float scale = std::min(height / (p * ui->Height()), width / (p * ui->Width()));
  // The false keeps the host from being asked for a resize in answer to its own.
  ui->Resize(ui->Width(), ui->Height(), scale, false);
}

void* IGEditorDelegate::OpenWindow(void* parent) {
  if (!mGraphics) {
    if (!mMakeGraphicsFunc) return nullptr;
    mGraphics.reset(mMakeGraphicsFunc());
    if (!mGraphics) return nullptr;
    // A reopened editor comes back at the size and scale it closed at.
    if (mLastEditorWidth != 0 && mLastEditorHeight != 0 && mLastDrawScale != 0.f)
      mGraphics->Resize(mLastEditorWidth, mLastEditorHeight, mLastDrawScale, true);
  }
  void* window = mGraphics->OpenWindow(parent);
  // Follows OpenWindow because a size change here can end in SetWindowSize.
  mGraphics->SetScreenScale(mPlatformScale.load());
  LayoutUI(mGraphics.get());
  mGraphics->SetAllControlsDirty();
  // Comes after the layout, so the values the default hook pushes reach the controls the layout
  // attached.
  OnUIOpen();
  return window;
}

// The order matters: the hook and the cancelled gestures run while the graphics object still
// exists, and size and scale are read before the reset. The saved size is logical, so reopening
// does not depend on today's platform scale.
void IGEditorDelegate::CloseWindow() {
  if (!mGraphics) return;
  OnUIClose();
  mGraphics->CancelInteractions();
  mLastEditorWidth = mGraphics->Width();
  mLastEditorHeight = mGraphics->Height();
  mLastDrawScale = mGraphics->GetDrawScale();
  mGraphics->CloseWindow();
  mGraphics.reset();
}

void IGEditorDelegate::LayoutUI(IGraphics* graphics) {
  if (mLayoutFunc && graphics) mLayoutFunc(graphics);
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  IGraphics* ui = GetUI();
  if (!ui) return;
  const double n = normalized ? value : ParamToNormalized(paramIdx, value);
  ui->ForControlWithParam(paramIdx, [&](IControl* control) {
    // One control may hold the same parameter in several value slots, so each slot is checked.
    for (int v = 0; v < control->NVals(); ++v)
      if (control->GetParamIdx(v) == paramIdx) control->SetValueFromDelegate(n, v);
  });
}

void IGEditorDelegate::SendCurrentParamValuesFromDelegate() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParamNormalized(i), true);
}

bool IGEditorDelegate::EditorResizeFromUI(int physWidth, int physHeight, bool needsPlatformResize) {
  return needsPlatformResize ? EditorResize(physWidth, physHeight) : true;
}

bool IGEditorDelegate::EditorResize(int physWidth, int physHeight) {
  if (physWidth != GetEditorWidth() || physHeight != GetEditorHeight()) {
    // Stored before the host is asked: a host that calls back at once with the same size finds no
    // difference, and the exchange stops.
    SetEditorSize(physWidth, physHeight);
    // A host that cannot resize its view still gets an editor whose window matches its drawing.
    if (!ResizeHostView(physWidth, physHeight) && mGraphics) mGraphics->SetWindowSize(physWidth, physHeight);
  }
  return true;
}

void IGEditorDelegate::SetEditorSize(int width, int height) {
  mEditorWidth.store(width);
  mEditorHeight.store(height);
}

void IGEditorDelegate::SetPlatformScaleFromHost(float scale) {
  if (!std::isfinite(scale) || scale < kMinHostScale || scale > kMaxHostScale) return;
  // Kept even while no editor is open; OpenWindow applies it later. The comparison below spares a
  // back buffer rebuild when the scale is unchanged.
  mPlatformScale.store(scale);
  if (mGraphics && mGraphics->GetPlatformWindowScale() != scale) mGraphics->SetScreenScale(scale);
}

EditorSnapshot IGEditorDelegate::GetEditorSnapshot() const {
  // Copying under the lock keeps the fields of one publication together.
  std::lock_guard lock(mSnapshotMutex);
  return mSnapshot;
}

void IGEditorDelegate::PublishEditorSnapshot(const EditorSnapshot& snapshot) {
  std::lock_guard lock(mSnapshotMutex);
  mSnapshot = snapshot;
}

} // namespace iplug::igraphics
