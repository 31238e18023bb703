// The product's 19 parameters on the framework's plug-in base, without the product's handlers, and
// a log of what the host is told (begin, perform, end, resize); for driving editor controls through
// the real dispatch of a headless editor.
#pragma once

#include "IGraphicsHeadless.h"
#include "IPlugVST3.h"
#include "NumberFormat.h"
#include "Parameters.h"
#include "PixelProbe.h"
#include "UiLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace controls_test {

using Log = std::vector<std::string>;

class ControlsTestPlug : public iplug::IPlugVST3 {
public:
  ControlsTestPlug() : IPlugVST3({}, iplug::Config{.nParams = kNumParams, .channelIOStr = "1-1 1-2 2-2"}) {
    DeclareParameters(*this);
  }
  ~ControlsTestPlug() override { StopIdleTimer(); }
  void ProcessBlock(iplug::sample**, iplug::sample**, int) override {}

  iplug::igraphics::IGraphicsHeadless& OpenHeadless(float scale = 1.f) {
    mMakeGraphicsFunc = [this, scale] { return new iplug::igraphics::IGraphicsHeadless(*this, 1000, 456, 60, scale); };
    OpenWindow(nullptr);
    return static_cast<iplug::igraphics::IGraphicsHeadless&>(*GetUI());
  }

  Log TakeHostLog() { return std::exchange(mHostLog, {}); }
  double Value(int idx) { return GetParam(idx)->Value(); }
  // As host automation reaching the editor.
  void SetValue(int idx, double value) {
    iplug::IParam* param = GetParam(idx);
    ASSERT_NE(param, nullptr);
    param->Set(value);
    SendParameterValueFromDelegate(idx, param->GetNormalized(), true);
  }

  std::vector<std::pair<int, int>> mHostResizeRequests;

protected:
  void InformHostOfBeginEdit(int idx) override { mHostLog.push_back("begin " + std::to_string(idx)); }
  void InformHostOfPerformEdit(int idx, double normalized) override {
    mHostLog.push_back("perform " + std::to_string(idx) + " " +
                       iplug::FormatFixed(ParamFromNormalized(idx, normalized), 2));
  }
  void InformHostOfEndEdit(int idx) override { mHostLog.push_back("end " + std::to_string(idx)); }
  bool ResizeHostView(int width, int height) override {
    mHostResizeRequests.emplace_back(width, height);
    return true;
  }

private:
  Log mHostLog;
};

// Holds the UI lock for the whole test, as a host's UI thread would, so the plug-in's own idle
// timer stays out of the way.
class ControlsTest : public testing::Test {
protected:
  ControlsTest() {
    mGraphics.LoadFont("Roboto-Regular", "Roboto-Regular.ttf");
    // As in the editor: the first control is the background, never a mouse-over target.
    mGraphics.AttachPanelBackground(iplug::igraphics::COLOR_TRANSPARENT);
  }

  static iplug::igraphics::IMouseMod Left() {
    iplug::igraphics::IMouseMod m;
    m.L = true;
    return m;
  }
  static iplug::igraphics::IMouseMod Right() {
    iplug::igraphics::IMouseMod m;
    m.R = true;
    return m;
  }

  // A press and release at one point (logical pixels at scale 1).
  void Click(float x, float y, const iplug::igraphics::IMouseMod& mod = Left()) {
    mTimeMs += 1000; // far from the previous click: never a double-click
    mGraphics.DispatchMouseDown(x, y, mod, mTimeMs);
    mGraphics.DispatchMouseUp(x, y, mod);
  }
  void DoubleClick(float x, float y, const iplug::igraphics::IMouseMod& mod = Left()) {
    Click(x, y, mod);
    mGraphics.DispatchMouseDown(x, y, mod, mTimeMs + 100);
    mGraphics.DispatchMouseUp(x, y, mod);
  }
  void Type(const char* text) {
    iplug::igraphics::IKeyPress key;
    key.utf8 = text;
    mGraphics.DispatchKeyDown(key);
  }
  void Press(iplug::igraphics::EKey which) {
    iplug::igraphics::IKeyPress key;
    key.key = which;
    mGraphics.DispatchKeyDown(key);
  }
  template <typename Control>
  Control* Attach(Control* control) {
    mGraphics.AttachControl(control);
    mPlug.SendCurrentParamValuesFromDelegate();
    return control;
  }

  std::unique_lock<iplug::UiMutex> mUiLock{iplug::UiLock()};
  ControlsTestPlug mPlug;
  iplug::igraphics::IGraphicsHeadless& mGraphics = mPlug.OpenHeadless();
  uint32_t mTimeMs = 0;
};

// The editor's white, and an accent for tests.
inline const iplug::igraphics::IColor kWhite(255, 250, 250, 250);
inline const iplug::igraphics::IColor kAccent(255, 230, 120, 40);

// The largest alpha inside a logical rectangle (scale 1): how bright a text or shape there is.
inline int MaxAlpha(const iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r) {
  int most = 0;
  for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
    for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
      most = std::max(most, iplug::igraphics::test::PixelAt(g, x, y).a);
  return most;
}

// The box of pixels inside r whose red component is at least `level` (bright ink on a dark fill).
inline iplug::igraphics::IRECT BrightExtent(const iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r,
                                            int level = 128) {
  float l = r.R, t = r.B, right = r.L, b = r.T;
  for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y)
    for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x)
      if (iplug::igraphics::test::PixelAt(g, x, y).r >= level) {
        l = std::min(l, static_cast<float>(x));
        t = std::min(t, static_cast<float>(y));
        right = std::max(right, x + 1.f);
        b = std::max(b, y + 1.f);
      }
  return right > l ? iplug::igraphics::IRECT(l, t, right, b) : iplug::igraphics::IRECT();
}

} // namespace controls_test
