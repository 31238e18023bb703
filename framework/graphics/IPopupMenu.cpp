// Popup menu content.
#include "IPopupMenu.h"

namespace iplug::igraphics {

IPopupMenu::Item::Item(const char* text, int flags, int tag) : mText(text ? text : ""), mFlags(flags), mTag(tag) {}

IPopupMenu::Item::Item(const char* text, IPopupMenu* submenu) : mText(text ? text : ""), mSubmenu(submenu) {}

// Without resetEverything the chosen index survives, although the items it referred to are gone.
void IPopupMenu::Clear(bool resetEverything) {
  mItems.clear();
  if (resetEverything) mChosenItemIdx = -1;
}

// Takes ownership of item. A negative index or one at or past the end appends; with three items,
// index 1 inserts before the second. The returned pointer stays valid when later insertions shift
// the list, but not after Clear.
IPopupMenu::Item* IPopupMenu::AddItem(Item* item, int index) {
  std::unique_ptr<Item> owned(item);
  if (index < 0 || index >= NItems()) {
    mItems.push_back(std::move(owned));
    return mItems.back().get();
  }
  return mItems.insert(mItems.begin() + index, std::move(owned))->get();
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, int index, int flags) {
  return AddItem(new Item(text, flags), index);
}

IPopupMenu::Item* IPopupMenu::AddItem(const char* text, IPopupMenu* submenu, int index) {
  return AddItem(new Item(text, submenu), index);
}

IPopupMenu::Item* IPopupMenu::AddSeparator(int index) { return AddItem(new Item("", Item::kSeparator), index); }

// An index out of range gives null.
IPopupMenu::Item* IPopupMenu::GetItem(int index) const {
  return index >= 0 && index < NItems() ? mItems[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace iplug::igraphics
