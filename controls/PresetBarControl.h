// The preset strip across the top of an editor: arrows that step through all presets, a name box
// that opens the preset menu, "Save", "Save as" and a two-click "Delete", and a settings button.
// It reaches presets only through its callbacks. UI thread only.
#pragma once

#include "IControl.h"
#include "IPopupMenu.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace pelloquine::controls {

class PresetBarControl : public iplug::igraphics::IControl {
public:
  struct Style {
    iplug::igraphics::IColor buttonColor;  // name box and text buttons
    iplug::igraphics::IColor frameColor;   // their 1 px outline
    iplug::igraphics::IColor textColor;    // active texts and arrows, hovered settings icon
    iplug::igraphics::IColor dimTextColor; // "no preset", disabled parts, resting settings icon, caption
    iplug::igraphics::IColor hoverColor;   // overlay on the part under the pointer
    iplug::igraphics::IColor warningColor; // the armed Delete button
    iplug::igraphics::IText text;          // font, size and entry colours of every text
    float scale = 1.f;                     // on the caption room, the name box and the entry width
    std::string caption;                   // left of the arrows; empty for none
    iplug::igraphics::IColor backgroundColor;
    iplug::igraphics::IColor bottomLineColor;
    float marginLeft = 0.f;
    float marginRight = 0.f;
  };

  // Every member may be empty; its action then does nothing. Names are UTF-8 bytes.
  struct Callbacks {
    std::function<std::vector<std::string>()> userPresetNames; // sorted by name; rescans on every call
    std::function<std::string()> currentPresetName;            // empty for none
    std::function<void(const std::string&)> loadUserPreset;
    std::function<void(const std::string&)> savePresetAs;
    std::function<void(const std::string&)> deleteUserPreset;
    std::function<bool()> isPresetModified;
    std::function<std::vector<std::string>()> factoryPresetNames; // in their own order
    std::function<void(const std::string&)> loadFactoryPreset;
    std::function<bool()> isCurrentPresetFactory;
  };

  struct Entry {
    std::string name;
    bool isFactory = false;
  };

  enum class Part : int { None = 0, Previous, Name, Next, Save, SaveAs, Delete, Settings };

  // The rectangle of every part, indexed by Part (None holds the all-zero rectangle).
  struct PartRects {
    std::array<iplug::igraphics::IRECT, 8> rects;
    float pad = 0.f; // the vertical inset of every part
    const iplug::igraphics::IRECT& operator[](Part part) const { return rects[static_cast<size_t>(part)]; }
  };

  using OpenSettingsFunc = std::function<void(const iplug::igraphics::IRECT& button)>;

  // Without `openSettings` there is no settings button.
  PresetBarControl(const iplug::igraphics::IRECT& bounds, Style style, Callbacks callbacks,
                   OpenSettingsFunc openSettings);

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnPopupMenuSelection(iplug::igraphics::IPopupMenu* menu, int valIdx) override;
  void OnTextEntryCompletion(const char* str, int valIdx) override;
  void Draw(iplug::igraphics::IGraphics& g) override;

  // The parts for the current bounds, computed afresh by every user.
  PartRects LayoutParts() const;
  // The part under a point; gaps between parts hit nothing.
  Part HitPart(float x, float y) const;

private:
  std::string CurrentName() const;
  Entry GetCurrentPreset() const;
  bool IsCurrent(const Entry& entry, const Entry& current) const;
  // Whether Save and Delete act on `name` (a user preset is current).
  bool IsEditable(const std::string& name) const;
  const std::vector<Entry>& RefreshPresetList();
  void Load(const Entry& entry);
  void StepPreset(int direction);
  void ShowPresetMenu();
  iplug::igraphics::IPopupMenu::Item* MakePresetMenuItem(size_t index, const Entry& current) const;
  void PromptPresetName();
  // The name cut by whole characters to fit the width, ending in "…"; cached per name and width.
  const std::string& FitName(iplug::igraphics::IGraphics& g, const iplug::igraphics::IText& text,
                             const std::string& name, float width);
  void DrawArrow(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r, bool pointsLeft, bool hovered,
                 bool enabled);
  void DrawTextButton(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r, const char* label, bool hovered,
                      bool enabled, bool warning);
  void DrawMenuIcon(iplug::igraphics::IGraphics& g, const iplug::igraphics::IRECT& r, bool hovered);

  Style mStyle;
  Callbacks mCallbacks;
  OpenSettingsFunc mOpenSettings;
  iplug::igraphics::IPopupMenu mPresetMenu;
  std::vector<Entry> mMenuEntries; // what the open menu's item tags index
  std::string mArmedDeleteName;    // empty: Delete not armed
  std::vector<Entry> mEntries;
  bool mHasEntries = false;
  bool mEntriesLoaded = false;
  std::string mFitCacheName;
  std::string mFitCacheResult;
  float mFitCacheWidth = -1.f;
  Part mHoverPart = Part::None;
};

} // namespace pelloquine::controls
