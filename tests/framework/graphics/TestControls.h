// Controls for graphics tests: one that draws whatever the test asks, one that records its calls.
#pragma once

#include "IControl.h"
#include "IGraphics.h"

#include <functional>
#include <string>
#include <vector>

namespace iplug::igraphics::test {

// Gives tests two controls to attach to an editor: one hands its drawing to a callable supplied by
// the test, the other turns the hooks it receives into strings that the test compares afterwards.
// Both count their Draw calls, so a test can tell whether a frame reached them. The recorder runs
// its optional callbacks after logging, so a callback already finds its own event in the list.
class LambdaControl : public IControl {
public:
  LambdaControl(const IRECT& bounds, std::function<void(IGraphics&, const IRECT&)> draw, int paramIdx = kNoParameter)
      : IControl(bounds, paramIdx), mDraw(std::move(draw)) {}
  void Draw(IGraphics& g) override {
    ++mDraws;
    if (mDraw) mDraw(g, mRECT);
  }
  int mDraws = 0;

private:
  std::function<void(IGraphics&, const IRECT&)> mDraw;
};

// Records every mouse and completion hook as a line of text, with logical coordinates.
class RecordingControl : public IControl {
public:
  explicit RecordingControl(const IRECT& bounds, int paramIdx = kNoParameter) : IControl(bounds, paramIdx) {}
  void Draw(IGraphics&) override { ++mDraws; }
  void OnMouseDown(float x, float y, const IMouseMod& mod) override {
    Log("down", x, y, mod);
    if (mOnDown) mOnDown();
  }
  void OnMouseUp(float x, float y, const IMouseMod& mod) override { Log("up", x, y, mod); }
  // Positions are dropped and the deltas kept: moves with dX 3 and then -1 leave mDragX at 2 and
  // mDeltas at {3, -1}.
  void OnMouseDrag(float, float, float dX, float dY, const IMouseMod&) override {
    mEvents.push_back("drag");
    mDragX += dX;
    mDragY += dY;
    mDeltas.push_back(dX);
  }
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { Log("dblclick", x, y, mod); }
  void OnMouseWheel(float, float, const IMouseMod&, float d) override {
    // The cast cuts toward zero, so a step of 0.5 is logged as "wheel 0".
    mEvents.push_back("wheel " + std::to_string(static_cast<int>(d)));
  }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override {
    mEvents.push_back("over");
    IControl::OnMouseOver(x, y, mod);
  }
  void OnMouseOut() override {
    mEvents.push_back("out");
    IControl::OnMouseOut();
  }
  void OnTextEntryCompletion(const char* str, int valIdx) override {
    mEvents.push_back("text '" + std::string(str) + "' " + std::to_string(valIdx));
  }
  void OnPopupMenuSelection(IPopupMenu* menu, int valIdx) override {
    // A null menu stands for a menu closed without a choice; valIdx is then left out of the text,
    // but mOnMenu still runs.
    mEvents.push_back(menu ? "menu " + std::to_string(menu->GetChosenItemIdx()) + " " + std::to_string(valIdx)
                           : "menu dismissed");
    if (mOnMenu) mOnMenu();
  }

  std::vector<std::string> mEvents;
  std::vector<float> mDeltas;
  float mDragX = 0.f, mDragY = 0.f;
  int mDraws = 0;
  IMouseMod mLastMod;
  float mLastX = 0.f, mLastY = 0.f;
  std::function<void()> mOnDown;
  std::function<void()> mOnMenu;

private:
  void Log(const char* what, float x, float y, const IMouseMod& mod) {
    mEvents.push_back(what);
    // Down, up and double click come through here; drag, wheel and over leave the last position
    // and modifiers as they were.
    mLastMod = mod;
    mLastX = x;
    mLastY = y;
  }
};

} // namespace iplug::igraphics::test
