// The small Output knob: only the 22 x 22 widget reacts to the mouse; above it a dB bubble shows
// while the mouse is over it or it is dragged. Alt-click returns to 0 dB, a double-click opens an
// entry for a typed value.
#pragma once

#include "IControls.h"

namespace pelloquine::controls {

class OutputKnobControl : public iplug::igraphics::IVKnobControl {
public:
  struct Style {
    iplug::igraphics::IColor trackColor;
    iplug::igraphics::IColor bubbleFill;
    iplug::igraphics::IColor bubbleFrame;
    iplug::igraphics::IText bubbleText;
    iplug::igraphics::IText entryText;
  };

  // The bounds hold the widget at their bottom centre and room for the bubble above it.
  OutputKnobControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IVStyle& knobStyle,
                    const Style& style);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;
  void DrawIndicatorTrack(iplug::igraphics::IGraphics& g, float angle, float cx, float cy, float radius) override;

private:
  const Style mOutputStyle;
  static constexpr float kWidgetSize = 22.f; // side of the square widget
  bool mDragging = false;                    // from a press that starts a drag to its release
};

} // namespace pelloquine::controls
