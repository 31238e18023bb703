// The value caption under a knob: the parameter's display text and unit, brighter under the mouse;
// a left click opens an entry prefilled with the display text, and the typed value is applied.
#pragma once

#include "IControls.h"

namespace pelloquine::controls::typed_value {

class TypedCaptionControl : public iplug::igraphics::ICaptionControl {
public:
  // `text` styles the caption; `entryText` styles the entry, and its colour is the hovered caption's.
  TypedCaptionControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IText& text,
                      const iplug::igraphics::IText& entryText);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

private:
  iplug::igraphics::IText mEntryText;
  // The parameter the open entry was prefilled from: the layout may rebind the caption meanwhile.
  int mEntryParamIdx = iplug::igraphics::kNoParameter;
};

} // namespace pelloquine::controls::typed_value
