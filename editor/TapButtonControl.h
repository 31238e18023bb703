// The "TAP" button for the Tap parameter: each tap is one rising edge sent to the host, and the
// button flashes in the accent for 90 ms (taps from the host flash it too). While the delay follows
// the host tempo it is dimmed and ignores clicks.
#pragma once

#include "IControl.h"
#include "SteadyClock.h"

#include <chrono>
#include <functional>
#include <string>

class TapButtonControl : public iplug::igraphics::IControl {
public:
  static constexpr std::chrono::milliseconds kFlashDuration{90};

  TapButtonControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IText& text,
                   const iplug::igraphics::IColor& accent,
                   iplug::igraphics::SteadyClock clock = iplug::igraphics::SystemSteadyNow);

  // True while taps are not taken (Sync on); empty means never.
  void SetIsDisabled(std::function<bool()> isDisabled) { mIsDisabled = std::move(isDisabled); }

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override { OnMouseDown(x, y, mod); }
  void Draw(iplug::igraphics::IGraphics& g) override;
  void SetValueFromDelegate(double value, int valIdx = 0) override;
  bool IsDirty() override;

private:
  bool IsDisabled() const { return mIsDisabled && mIsDisabled(); }
  void StartFlash();

  const iplug::igraphics::IColor mFillColor{255, 20, 20, 20};
  const iplug::igraphics::IColor mOutlineColor{56, 250, 250, 250};
  const std::string mLabel = "TAP";
  const iplug::igraphics::IColor mAccent;
  std::function<bool()> mIsDisabled;
  iplug::igraphics::SteadyClock mClock;
  iplug::igraphics::SteadyTimePoint mFlashUntil{};
  bool mFlashPending = false; // from a tap until the redraw after its flash
};
