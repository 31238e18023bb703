// The value caption with its typed-value entry.
#include "TypedCaptionControl.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "TypedValue.h"

#include <string>

namespace pelloquine::controls::typed_value {

using namespace iplug::igraphics;

namespace {

constexpr float kEntryHeight = 18.f;
constexpr int kEntryLength = 16;

} // namespace

TypedCaptionControl::TypedCaptionControl(const IRECT& bounds, int paramIdx, const IText& text, const IText& entryText)
    : ICaptionControl(bounds, paramIdx, text, COLOR_TRANSPARENT, true), mEntryText(entryText) {}

void TypedCaptionControl::Draw(IGraphics& g) {
  if (!mMouseIsOver) {
    ICaptionControl::Draw(g);
    return;
  }
  // The base class draws with mText, so the hover colour is lent to it for one call and then put
  // back; otherwise the caption would stay bright after the mouse leaves.
  const IText style = mText;
  mText.mFGColor = mEntryText.mFGColor;
  ICaptionControl::Draw(g);
  mText = style;
}

void TypedCaptionControl::OnMouseDown(float /*x*/, float /*y*/, const IMouseMod& mod) {
  IGraphics* ui = GetUI();
  const int paramIdx = GetParamIdx();
  // A double click arrives here as well, so an entry that is already open is left alone instead of
  // being replaced.
  if (!mod.L || !ui || !GetDelegate() || paramIdx == kNoParameter || ui->GetControlInTextEntry()) return;
  const std::string display = GetDelegate()->ParamDisplay(paramIdx);
  const float cy = mRECT.MH();
  // Centred on the caption whatever its height: one from 100 to 112 has its middle at 106, and the
  // entry spans 97 to 115.
  const IRECT entry(mRECT.L, cy - 0.5f * kEntryHeight, mRECT.R, cy + 0.5f * kEntryHeight);
  SetTextEntryLength(kEntryLength);
  mEntryParamIdx = paramIdx;
  ui->CreateTextEntry(*this, mEntryText, entry, display.c_str(), -1);
}

void TypedCaptionControl::OnTextEntryCompletion(const char* str, int /*valIdx*/) {
  // Taken and cleared at once, so one opened entry applies at most one value.
  const int paramIdx = mEntryParamIdx;
  mEntryParamIdx = kNoParameter;
  // Rebound while the entry was open: the text was typed for the other parameter.
  if (paramIdx != kNoParameter && paramIdx == GetParamIdx()) ApplyTypedValue(this, paramIdx, str, false);
  SetDirty(false);
}

} // namespace pelloquine::controls::typed_value
