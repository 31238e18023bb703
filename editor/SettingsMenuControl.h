// The editor's settings popup menu: input mode, accent colour, window size, update checks, title.
#pragma once

#include "IControl.h"
#include "IPopupMenu.h"

#include <array>
#include <functional>
#include <string>

// An invisible control (hidden, ignoring the mouse, all-zero bounds) that owns the popup menu and
// receives the user's choice. Every setting is read and written through the callbacks; an empty one
// reads as mode 0, accent 0 or scale 1 and makes its action do nothing. UI thread only.
class SettingsMenuControl : public iplug::igraphics::IControl {
public:
  struct Callbacks {
    std::function<int()> getInputMode;
    std::function<void(int)> setInputMode;
    std::function<float()> getWindowScale;
    std::function<void(float)> setWindowScale;
    std::function<int()> getAccent;
    std::function<void(int)> setAccent;
    std::function<void(iplug::igraphics::IPopupMenu&)> addUpdateItems;
    std::function<void(int)> onUpdateItem;
  };

  struct WindowScaleRow {
    const char* text;
    float scale;
  };
  static constexpr std::array<const char*, 3> InputModeNames = {"Input: auto", "Input: stereo",
                                                                "Input: left channel only"};
  static constexpr std::array<WindowScaleRow, 5> WindowScaleTable = {{{"Window 0.75x", 0.75f},
                                                                      {"Window 1x", 1.f},
                                                                      {"Window 1.25x", 1.25f},
                                                                      {"Window 1.5x", 1.5f},
                                                                      {"Window 2x", 2.f}}};

  // A null version label counts as empty.
  SettingsMenuControl(Callbacks callbacks, const char* versionLabel);

  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics&) override {}

  // Refills the menu from the callbacks and opens it below `rect` (the preset bar's settings button).
  void BuildSettingsMenu(const iplug::igraphics::IRECT& rect);

  const iplug::igraphics::IPopupMenu& GetMenu() const { return mMenu; }

private:
  Callbacks mCallbacks;
  std::string mVersionLabel;
  iplug::igraphics::IPopupMenu mMenu; // must outlive the open menu, so it is a member
};
