// The preset bar: geometry, drawing, the preset list and menu, stepping, saving, deleting, and
// fitting long names into the name box.
#include "PresetBarControl.h"

#include "IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pelloquine::controls {

using namespace iplug::igraphics;

namespace {

// Lays out and draws a row of preset controls and turns clicks on them into callback calls.
// LayoutParts is the single source of geometry: hit testing, drawing, the menu and the name entry
// all use its rectangles. RefreshPresetList rebuilds the list that stepping and the menu work
// from, while the current name is asked for whenever it is needed. The menu and the name entry
// finish later, in OnPopupMenuSelection and OnTextEntryCompletion, so the menu keeps its own copy
// of the list. Deleting takes two presses, linked by mArmedDeleteName.
constexpr const char* kEllipsis = "\xE2\x80\xA6"; // U+2026
constexpr const char* kFactoryMenuTitle = "Factory presets";
constexpr int kNameEntryLength = 80;

// In UTF-8 a byte of the form 10xxxxxx continues a character. "é" is C3 A9: C3 starts it and A9
// continues it.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest prefix of at most `limit` bytes that ends before a lead byte (or at the end), so that
// no character is cut.
std::string_view CharPrefix(std::string_view text, size_t limit) {
  // This return also keeps text[limit], the first byte left out, inside the text for the loop
  // below. For "aé" and a limit of 2 that byte is A9, so the limit moves back to 1 and "a"
  // remains.
  if (limit >= text.size()) return text;
  while (limit > 0 && IsContinuationByte(text[limit])) --limit;
  return text.substr(0, limit);
}

// The text must not be null; OnTextEntryCompletion checks that first. Text made only of blanks
// gives an empty string, and blanks inside a name stay.
std::string Trimmed(const char* text) {
  std::string_view s(text);
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

} // namespace

PresetBarControl::PresetBarControl(const IRECT& bounds, Style style, Callbacks callbacks, OpenSettingsFunc openSettings)
    : IControl(bounds),
      mStyle(std::move(style)),
      mCallbacks(std::move(callbacks)),
      mOpenSettings(std::move(openSettings)) {}

// --- Geometry.

PresetBarControl::PartRects PresetBarControl::LayoutParts() const {
  const IRECT& b = mRECT;
  PartRects parts;
  const float pad = std::max(2.f, 0.18f * b.H());
  // Nearly all widths below are multiples of h, the height left after the inset, so the parts keep
  // their proportions when the bar's height changes. A bar 40 high has a pad of 7.2 and an h of
  // 25.6.
  const float top = b.T + pad, bottom = b.B - pad;
  const float h = b.H() - 2.f * pad;
  parts.pad = pad;
  auto rect = [&](Part part, float l, float r) { parts.rects[static_cast<size_t>(part)] = IRECT(l, top, r, bottom); };

  float right = b.R - mStyle.marginRight;
  if (mOpenSettings) {
    // A square that overhangs the margin by 0.27 h.
    rect(Part::Settings, right - 0.73f * h, right + 0.27f * h);
    // Moves the limit for the name box to half an h left of the settings button.
    right = parts[Part::Settings].L - 0.5f * h;
  }
  float x0 = b.L + mStyle.marginLeft - 0.28f * h;
  // The room for a caption is a fixed width, whatever the length of its text.
  if (!mStyle.caption.empty()) x0 += 120.f * mStyle.scale;
  const float buttonWidth = 3.4f * h, buttonGap = 0.16f * h, groupGap = 0.5f * h;
  const float fixed = 2.f * h + groupGap + 3.f * buttonWidth + 2.f * buttonGap; // = 13.02 h
  // The box wants 210 times the scale and gives up width first when room is short, but never goes
  // below h. With h = 20 and scale 1, fixed is 260.4: 400 of room leaves 139.6 for the name.
  const float nameWidth = std::max(h, std::min(210.f * mStyle.scale + fixed, right - x0) - fixed);

  // Each part starts from the right edge already stored for the one before it, so the order of
  // these calls matters.
  rect(Part::Previous, x0, x0 + h);
  rect(Part::Name, x0 + h, x0 + h + nameWidth);
  const float nextL = parts[Part::Name].R;
  rect(Part::Next, nextL, nextL + h);
  const float saveL = parts[Part::Next].R + groupGap;
  rect(Part::Save, saveL, saveL + buttonWidth);
  const float saveAsL = parts[Part::Save].R + buttonGap;
  rect(Part::SaveAs, saveAsL, saveAsL + buttonWidth);
  const float deleteL = parts[Part::SaveAs].R + buttonGap;
  rect(Part::Delete, deleteL, deleteL + buttonWidth);
  return parts;
}

// The settings button is tested last, so a row part that overlaps it gets the click.
PresetBarControl::Part PresetBarControl::HitPart(float x, float y) const {
  const PartRects parts = LayoutParts();
  for (Part part : {Part::Previous, Part::Name, Part::Next, Part::Save, Part::SaveAs, Part::Delete})
    if (parts[part].Contains(x, y)) return part;
  if (mOpenSettings && parts[Part::Settings].Contains(x, y)) return Part::Settings;
  return Part::None;
}

// --- The preset list.

std::string PresetBarControl::CurrentName() const {
  return mCallbacks.currentPresetName ? mCallbacks.currentPresetName() : std::string();
}

// Without the factory callback the current preset counts as a user preset.
PresetBarControl::Entry PresetBarControl::GetCurrentPreset() const {
  return {CurrentName(), mCallbacks.isCurrentPresetFactory ? mCallbacks.isCurrentPresetFactory() : false};
}

// A factory and a user preset may share a name, so the name alone does not identify an entry.
bool PresetBarControl::IsCurrent(const Entry& entry, const Entry& current) const {
  return entry.name == current.name && entry.isFactory == current.isFactory;
}

bool PresetBarControl::IsEditable(const std::string& name) const {
  return !name.empty() && !(mCallbacks.isCurrentPresetFactory && mCallbacks.isCurrentPresetFactory());
}

// Factory entries come first, and ShowPresetMenu relies on that order. They are listed only if
// they can also be loaded. The returned reference is to mEntries, whose contents the next refresh
// replaces.
const std::vector<PresetBarControl::Entry>& PresetBarControl::RefreshPresetList() {
  mEntries.clear();
  if (mCallbacks.factoryPresetNames && mCallbacks.loadFactoryPreset)
    for (std::string& name : mCallbacks.factoryPresetNames()) mEntries.push_back({std::move(name), true});
  if (mCallbacks.userPresetNames)
    for (std::string& name : mCallbacks.userPresetNames()) mEntries.push_back({std::move(name), false});
  // Draw greys the arrows from this flag, without asking for the names on each repaint.
  mHasEntries = !mEntries.empty();
  mEntriesLoaded = true;
  return mEntries;
}

void PresetBarControl::Load(const Entry& entry) {
  if (entry.isFactory) {
    if (mCallbacks.loadFactoryPreset) mCallbacks.loadFactoryPreset(entry.name);
  } else if (mCallbacks.loadUserPreset) {
    mCallbacks.loadUserPreset(entry.name);
  }
}

void PresetBarControl::StepPreset(int direction) {
  // A copy: loading may call back into the bar's owner, which may refresh the list.
  const std::vector<Entry> list = RefreshPresetList();
  if (list.empty()) return;
  const Entry current = GetCurrentPreset();
  const auto found = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return IsCurrent(e, current); });
  const auto n = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t target = 0;
  // If the current preset is not in the list, stepping back starts at the last entry and stepping
  // forward at the first. Otherwise adding n keeps the left side of % from going negative: from
  // index 0 of 5, a step of -1 gives (0 - 1 + 5) % 5 = 4.
  if (found == list.end())
    target = direction < 1 ? n - 1 : 0;
  else
    target = ((found - list.begin()) + direction + n) % n; // wraps around both ends
  Load(list[static_cast<size_t>(target)]);
  SetDirty(false);
}

// --- The preset menu.

IPopupMenu::Item* PresetBarControl::MakePresetMenuItem(size_t index, const Entry& current) const {
  // The tag is the index into mMenuEntries, which OnPopupMenuSelection uses to find the entry
  // again. The menu that the item is added to takes ownership of it.
  const Entry& entry = mMenuEntries[index];
  return new IPopupMenu::Item(entry.name.c_str(),
                              IsCurrent(entry, current) ? IPopupMenu::Item::kChecked : IPopupMenu::Item::kNoFlags,
                              static_cast<int>(index));
}

void PresetBarControl::ShowPresetMenu() {
  // A copy, because mEntries can be rebuilt while the menu is open and the tags would then point
  // at other presets.
  mMenuEntries = RefreshPresetList();
  if (mMenuEntries.empty() || !GetUI()) return;
  mPresetMenu.Clear();
  const Entry current = GetCurrentPreset();
  size_t i = 0;
  // One index runs through both loops: the first takes the leading factory entries into a submenu,
  // the second puts the rest at the top level. The separator appears only if user presets follow.
  if (mMenuEntries.front().isFactory) {
    auto* factory = new IPopupMenu();
    for (; i < mMenuEntries.size() && mMenuEntries[i].isFactory; ++i) factory->AddItem(MakePresetMenuItem(i, current));
    mPresetMenu.AddItem(kFactoryMenuTitle, factory);
    if (i < mMenuEntries.size()) mPresetMenu.AddSeparator();
  }
  for (; i < mMenuEntries.size(); ++i) mPresetMenu.AddItem(MakePresetMenuItem(i, current));
  GetUI()->CreatePopupMenu(*this, mPresetMenu, LayoutParts()[Part::Name], 0);
}

void PresetBarControl::OnPopupMenuSelection(IPopupMenu* menu, int /*valIdx*/) {
  // Closing the menu without a choice loads nothing.
  if (!menu || !menu->GetChosenItem()) return;
  // The tag is used and not the position, since positions start again inside the factory submenu.
  const int tag = menu->GetChosenItem()->GetTag();
  if (tag < 0 || static_cast<size_t>(tag) >= mMenuEntries.size()) return;
  Load(mMenuEntries[static_cast<size_t>(tag)]);
  SetDirty(false);
}

// --- Save as.

void PresetBarControl::PromptPresetName() {
  IGraphics* ui = GetUI();
  if (!ui || ui->GetControlInTextEntry()) // one entry at a time
    return;
  const IRECT name = LayoutParts()[Part::Name];
  // The entry may be wider than a shrunken name box; it is then centred over the box.
  const float width = std::max(220.f * mStyle.scale, name.W());
  const IRECT entryRect(name.MW() - 0.5f * width, name.T, name.MW() + 0.5f * width, name.B);
  SetTextEntryLength(kNameEntryLength);
  ui->CreateTextEntry(*this, mStyle.text, entryRect, CurrentName().c_str(), 0);
}

void PresetBarControl::OnTextEntryCompletion(const char* str, int /*valIdx*/) {
  if (!str || !mCallbacks.savePresetAs) return;
  const std::string name = Trimmed(str);
  // A blank name cancels the save. After a real one the list is rebuilt, so that the new preset is
  // known to the bar at once.
  if (name.empty()) return;
  mCallbacks.savePresetAs(name);
  RefreshPresetList();
  SetDirty(false);
}

// --- Mouse.

void PresetBarControl::OnMouseDown(float x, float y, const IMouseMod& /*mod*/) {
  const Part part = HitPart(x, y);
  // Read once, before any action, because saving, loading or deleting can change the current
  // preset.
  const std::string name = CurrentName();
  const bool editable = IsEditable(name);
  if (part == Part::Delete) {
    if (!editable) return;
    // The armed state is the preset's name and not a flag. If Delete was armed for "Bass" and
    // "Lead" has become current, the next press arms "Lead" and deletes nothing.
    if (mArmedDeleteName == name) {
      mArmedDeleteName.clear();
      if (mCallbacks.deleteUserPreset) mCallbacks.deleteUserPreset(name);
      RefreshPresetList();
    } else {
      mArmedDeleteName = name; // the button now reads "Sure?"
    }
    SetDirty(false);
    return;
  }
  // A press anywhere else in the bar withdraws a pending Delete before its own action runs.
  if (!mArmedDeleteName.empty()) {
    mArmedDeleteName.clear();
    SetDirty(false);
  }
  switch (part) {
    case Part::Previous:
      StepPreset(-1);
      break;
    case Part::Next:
      StepPreset(+1);
      break;
    case Part::Name:
      ShowPresetMenu();
      break;
    case Part::Save:
      // A user preset is saved under its own name.
      if (editable && mCallbacks.savePresetAs) mCallbacks.savePresetAs(name);
      SetDirty(false);
      break;
    case Part::SaveAs:
      PromptPresetName();
      break;
    case Part::Settings:
      if (mOpenSettings) mOpenSettings(LayoutParts()[Part::Settings]);
      break;
    case Part::None:
    case Part::Delete:
      break;
  }
}

void PresetBarControl::OnMouseOver(float x, float y, const IMouseMod& /*mod*/) {
  const Part part = HitPart(x, y);
  if (part == mHoverPart) return;
  // Coming from outside or from a gap between parts rescans the presets, so the arrows show
  // whether there is anything to step through.
  if (mHoverPart == Part::None) RefreshPresetList();
  // The part has changed here, so the pointer has left Delete and the second press must not count
  // any more.
  if (mHoverPart == Part::Delete) mArmedDeleteName.clear();
  mHoverPart = part;
  SetDirty(false);
}

void PresetBarControl::OnMouseOut() {
  // With nothing hovered and nothing armed there is nothing to reset, so no repaint is asked for.
  if (mHoverPart == Part::None && mArmedDeleteName.empty()) return;
  mHoverPart = Part::None;
  mArmedDeleteName.clear(); // leaving the bar always disarms Delete
  SetDirty(false);
}

// --- Drawing.

const std::string& PresetBarControl::FitName(IGraphics& g, const IText& text, const std::string& name, float width) {
  // Draw calls this on each repaint, and an unchanged name costs no measuring. The half pixel
  // absorbs tiny differences in width. The returned reference is to the cached string, which the
  // next miss overwrites.
  if (name == mFitCacheName && std::fabs(width - mFitCacheWidth) < 0.5f) return mFitCacheResult;
  mFitCacheName = name;
  mFitCacheWidth = width;
  auto measure = [&](std::string_view s) {
    IRECT bounds;
    // The view is copied into a string because MeasureText needs a terminating zero, which a
    // prefix view does not have.
    return g.MeasureText(text, std::string(s).c_str(), bounds);
  };
  // Widths only grow as characters are added (no kerning, no negative advances), so the longest
  // prefix that fits is searched within a prefix that surely overflows: a name of a megabyte costs
  // a few short measurements, and the result is what removing one character at a time would give.
  std::string_view overflow;
  // The prefix doubles from 64 bytes until it is too wide or is the whole name. A whole name that
  // fits is returned without an ellipsis.
  for (size_t limit = 64;; limit *= 2) {
    overflow = CharPrefix(name, limit);
    if (overflow.size() == name.size()) {
      if (measure(name) <= width) {
        mFitCacheResult = name;
        return mFitCacheResult;
      }
      break;
    }
    if (measure(overflow) > width) break;
  }
  // The cut points shorter than the overflowing prefix: every position before a lead byte. Stray
  // continuation bytes at the start go with the first character, so no cut precedes the name.
  std::vector<size_t> cuts;
  for (size_t i = 1; i < overflow.size(); ++i)
    if (!IsContinuationByte(overflow[i])) cuts.push_back(i);
  // Each trial includes the ellipsis, so the final text as a whole fits. partition_point needs all
  // fitting cuts to come before those that don't, which holds since the cuts ascend; 63 cuts take
  // about six measurements.
  auto fits = [&](size_t cut) { return measure(std::string(overflow.substr(0, cut)) + kEllipsis) <= width; };
  const auto firstTooWide = std::partition_point(cuts.begin(), cuts.end(), fits);
  // If not even the first character fits beside the ellipsis, the ellipsis stands alone. Otherwise
  // the cut just before the first one that is too wide is the longest that fits.
  mFitCacheResult =
      firstTooWide == cuts.begin() ? kEllipsis : std::string(overflow.substr(0, *(firstTooWide - 1))) + kEllipsis;
  return mFitCacheResult;
}

void PresetBarControl::DrawArrow(IGraphics& g, const IRECT& r, bool pointsLeft, bool hovered, bool enabled) {
  const float w = r.W(), h = r.H(), cx = r.MW(), cy = r.MH();
  if (hovered && enabled) g.FillRoundRect(mStyle.hoverColor, r, h / 4.f, &mBlend);
  const IColor& color = enabled ? mStyle.textColor : mStyle.dimTextColor;
  // Base and tip lie 0.22 of the width on either side of the centre; pointing the other way just
  // swaps them.
  const float baseX = pointsLeft ? cx + 0.22f * w : cx - 0.22f * w;
  const float tipX = pointsLeft ? cx - 0.22f * w : cx + 0.22f * w;
  g.FillTriangle(color, baseX, cy - 0.26f * h, baseX, cy + 0.26f * h, tipX, cy, &mBlend);
}

void PresetBarControl::DrawTextButton(IGraphics& g, const IRECT& r, const char* label, bool hovered, bool enabled,
                                      bool warning) {
  const float radius = r.H() / 4.f;
  g.FillRoundRect(mStyle.buttonColor, r, radius, &mBlend);
  if (hovered && enabled) g.FillRoundRect(mStyle.hoverColor, r, radius, &mBlend);
  g.DrawRoundRect(warning ? mStyle.warningColor : mStyle.frameColor, r, radius, &mBlend, 1.f);
  // Disabled takes precedence over warning in the text colour.
  const IColor& color = !enabled ? mStyle.dimTextColor : warning ? mStyle.warningColor : mStyle.textColor;
  g.DrawText(mStyle.text.WithAlign(EAlign::Center).WithFGColor(color), label, r, &mBlend);
}

void PresetBarControl::DrawMenuIcon(IGraphics& g, const IRECT& r, bool hovered) {
  const float w = r.W(), h = r.H(), cx = r.MW(), cy = r.MH();
  if (hovered) g.FillRoundRect(mStyle.hoverColor, r, h / 4.f, &mBlend);
  const IColor& color = hovered ? mStyle.textColor : mStyle.dimTextColor;
  // At least one pixel thick, so the three bars stay visible on a small button.
  const float t = std::max(1.f, 0.085f * h);
  for (float y : {cy - 0.21f * h, cy, cy + 0.21f * h})
    g.FillRoundRect(color, IRECT(cx - 0.23f * w, y - 0.5f * t, cx + 0.23f * w, y + 0.5f * t), t / 2.f, &mBlend);
}

void PresetBarControl::Draw(IGraphics& g) {
  // The first drawing may come before any mouse event, and until the list is loaded mHasEntries is
  // false and would grey the arrows.
  if (!mEntriesLoaded) RefreshPresetList();
  const std::string name = CurrentName();
  const bool hasName = !name.empty();
  const PartRects parts = LayoutParts();
  const IRECT& b = mRECT;
  const float pad = parts.pad;

  g.FillRect(mStyle.backgroundColor, b, &mBlend);
  g.FillRect(mStyle.bottomLineColor, IRECT(b.L, b.B - 1.f, b.R, b.B), &mBlend);
  if (!mStyle.caption.empty()) {
    const IRECT captionRect(b.L + mStyle.marginLeft, b.T, parts[Part::Previous].L - pad, b.B);
    // The caption is left out when the margin and the arrows leave it no width.
    if (captionRect.W() > 0.f)
      g.DrawText(mStyle.text.WithAlign(EAlign::Near).WithFGColor(mStyle.dimTextColor), mStyle.caption.c_str(),
                 captionRect, &mBlend);
  }

  const IRECT& nameBox = parts[Part::Name];
  const float radius = nameBox.H() / 4.f;
  g.FillRoundRect(mStyle.buttonColor, nameBox, radius, &mBlend);
  if (mHoverPart == Part::Name) g.FillRoundRect(mStyle.hoverColor, nameBox, radius, &mBlend);
  g.DrawRoundRect(mStyle.frameColor, nameBox, radius, &mBlend, 1.f);

  const IText nameText =
      mStyle.text.WithAlign(EAlign::Center).WithFGColor(hasName ? mStyle.textColor : mStyle.dimTextColor);
  const IRECT nameRect(nameBox.L + pad, nameBox.T, nameBox.R - pad, nameBox.B);
  if (!hasName) {
    g.DrawText(nameText, "no preset", nameRect, &mBlend);
  } else {
    // The "*" is measured off the room first, so it always shows.
    const bool modified = mCallbacks.isPresetModified && mCallbacks.isPresetModified();
    const char* suffix = modified ? "*" : "";
    IRECT measured;
    const float suffixWidth = modified ? g.MeasureText(nameText, suffix, measured) : 0.f;
    // FitName gets the width that remains beside the mark, so a long modified name ends in the
    // ellipsis followed by "*".
    const std::string shown = FitName(g, nameText, name, nameRect.W() - suffixWidth) + suffix;
    g.DrawText(nameText, shown.c_str(), nameRect, &mBlend);
  }

  DrawArrow(g, parts[Part::Previous], true, mHoverPart == Part::Previous, mHasEntries);
  DrawArrow(g, parts[Part::Next], false, mHoverPart == Part::Next, mHasEntries);

  const bool editable = IsEditable(name);
  // Comparing names makes the button read "Delete" again as soon as another preset becomes
  // current, even without a mouse event.
  const bool armed = editable && mArmedDeleteName == name;
  DrawTextButton(g, parts[Part::Save], "Save", mHoverPart == Part::Save, editable, false);
  DrawTextButton(g, parts[Part::SaveAs], "Save as", mHoverPart == Part::SaveAs, true, false);
  DrawTextButton(g, parts[Part::Delete], armed ? "Sure?" : "Delete", mHoverPart == Part::Delete, editable, armed);
  if (mOpenSettings) DrawMenuIcon(g, parts[Part::Settings], mHoverPart == Part::Settings);
}

} // namespace pelloquine::controls
