// The "TAP" button for the Tap parameter: each tap is one rising edge sent to the host, and the
// button flashes in the accent for 90 ms (taps from the host flash it too). While the delay follows
// the host tempo it is dimmed and ignores clicks.
#pragma once

#include "IControl.h"

#include <chrono>
#include <functional>
#include <string>

class TapButtonControl : public iplug::igraphics::IControl {
public:
  // Steady-clock time; tests pass their own.
  using Clock = std::function<std::chrono::nanoseconds()>;
  static constexpr std::chrono::milliseconds kFlashDuration{90};

  TapButtonControl(const iplug::igraphics::IRECT& bounds, int paramIdx, const iplug::igraphics::IText& text,
                   const iplug::igraphics::IColor& accent, Clock clock = nullptr);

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
  Clock mClock;
  std::chrono::nanoseconds mFlashUntil{0};
  bool mFlashPending = false; // from a tap until the redraw after its flash
};
