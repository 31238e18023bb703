// A popup menu's content: items with flags and tags, optional submenus, the chosen item.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace iplug::igraphics {

// Holds a tree of menu items for display and selection. A menu owns its items and an item may own
// a submenu, so destroying the root frees the whole tree. The chosen index belongs to one menu
// level and is only a number: it is looked up when the item is asked for.
class IPopupMenu {
public:
  class Item {
  public:
    // Single bits, so they combine: a disabled, checked item has 1 | 4 = 5.
    enum Flags { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kChecked = 1 << 2, kSeparator = 1 << 3 };

    Item(const char* text, int flags = kNoFlags, int tag = -1);
    Item(const char* text, IPopupMenu* submenu); // takes ownership of the submenu

    const char* GetText() const { return mText.c_str(); }
    int GetTag() const { return mTag; }
    int GetFlags() const { return mFlags; }
    bool GetChecked() const { return (mFlags & kChecked) != 0; }
    bool GetEnabled() const { return (mFlags & kDisabled) == 0; }
    bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
    bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
    // Whether a user can choose it (or open its submenu).
    bool GetIsChoosable() const { return GetEnabled() && !GetIsSeparator() && !GetIsTitle(); }
    // Null for a plain item; the item keeps ownership.
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    void SetChecked(bool checked) { SetFlag(kChecked, checked); }
    // The stored bit means disabled, hence the negation.
    void SetEnabled(bool enabled) { SetFlag(kDisabled, !enabled); }
    void SetText(const char* text) { mText = text ? text : ""; }

  private:
    // Changes one bit and keeps the others, so unchecking an item leaves it disabled if it was.
    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    std::string mText;
    int mFlags = kNoFlags;
    int mTag = -1;
    std::unique_ptr<IPopupMenu> mSubmenu;
  };

  IPopupMenu() = default;
  explicit IPopupMenu(const char* rootTitle) : mRootTitle(rootTitle ? rootTitle : "") {}
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  void Clear(bool resetEverything = true);
  Item* AddItem(Item* item, int index = -1); // takes ownership
  Item* AddItem(const char* text, int index = -1, int flags = Item::kNoFlags);
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = -1);
  Item* AddSeparator(int index = -1);

  int NItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int index) const;
  int GetChosenItemIdx() const { return mChosenItemIdx; }
  // Takes any index; GetChosenItem yields null when it is out of range.
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }
  Item* GetChosenItem() const { return GetItem(mChosenItemIdx); }
  void SetRootTitle(const char* title) { mRootTitle = title ? title : ""; }
  const char* GetRootTitle() const { return mRootTitle.c_str(); }

private:
  // Items are held by pointer, so an Item* returned by AddItem stays valid when the vector grows,
  // until the item is cleared or the menu destroyed.
  std::vector<std::unique_ptr<Item>> mItems;
  int mChosenItemIdx = -1;
  std::string mRootTitle;
};

} // namespace iplug::igraphics
