// Text entry, popup menus, message boxes and web pages, driven by synthetic keys and clicks.
#include "FakeDelegate.h"
#include "IControls.h"
#include "TestControls.h"

#include <gtest/gtest.h>

namespace iplug::igraphics::test {
namespace {

using Log = std::vector<std::string>;

// The modifiers of a plain left press, which the fixture's Press and Release both use.
IMouseMod Left() {
  IMouseMod m;
  m.L = true;
  return m;
}
// A key that carries no text, for editing and menu navigation; Type below is its counterpart, with
// text and no key code.
IKeyPress Key(EKey key, bool shift = false) {
  IKeyPress k;
  k.key = key;
  k.S = shift;
  return k;
}
// The whole string arrives in one key press, so a test can also feed several characters at once,
// as the length test does.
IKeyPress Type(const char* text) {
  IKeyPress k;
  k.utf8 = text;
  return k;
}

// Text entries, menus and message boxes open on top of the controls and take the keys and clicks
// first. Each test opens one for an owning control and drives it by synthetic input. It then
// checks the result the owner received and whether the host saw a balanced gesture.
class Overlays : public testing::Test {
protected:
  // Time covers plain numeric entry. Note has three texts, so its values run from 0 to 2, and it
  // starts at 1, which is "1/8".
  FakeDelegate mDelegate{{Continuous("Time", 0, 100, 10), Listed("Note", {"1/4", "1/8", "1/16"}, 1)}};
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless(400, 300);

  RecordingControl* Attach(const IRECT& r, int param = kNoParameter) {
    return static_cast<RecordingControl*>(mGraphics.AttachControl(new RecordingControl(r, param)));
  }
  void Press(float x, float y, uint32_t t = 0) { mGraphics.DispatchMouseDown(x, y, Left(), t); }
  void Release(float x, float y) { mGraphics.DispatchMouseUp(x, y, Left()); }
};

// --- Text entry.

TEST_F(Overlays, EnterCommitsTheTypedTextToTheOwner) {
  RecordingControl* preset = Attach(IRECT(10, 10, 110, 30));
  // The last argument is an index that comes back with the result: the 0 here is the one after
  // 'new' in the event below. The owner has no parameter, so it receives the text itself.
  mGraphics.CreateTextEntry(*preset, IText(14.f), preset->GetRECT(), "old name", 0);
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), preset);
  EXPECT_EQ(mGraphics.FocusRequests(), 1);
  EXPECT_TRUE(preset->mEvents.empty()); // never delivered from inside CreateTextEntry
  mGraphics.DispatchKeyDown(Type("n")); // replaces the selected prefill
  mGraphics.DispatchKeyDown(Type("ew"));
  EXPECT_TRUE(mGraphics.DispatchKeyDown(Key(EKey::Return)));
  EXPECT_EQ(preset->mEvents, Log{"text 'new' 0"});
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  EXPECT_FALSE(mGraphics.DispatchKeyDown(Key(EKey::Return))); // keys go back to the host
}

TEST_F(Overlays, EditingKeysMoveTheCaretAndTheSelection) {
  struct Case {
    const char* name;
    std::vector<IKeyPress> keys;
    const char* result;
  };
  // Each entry opens with "abc" selected as a whole, so most cases begin with Home or End to drop
  // the selection; typing at once would replace it. In the fourth, End and two shifted Lefts
  // select "bc", and Z takes its place to leave "aZ".
  const std::vector<Case> cases = {
      {"backspace at the end", {Key(EKey::End), Key(EKey::Backspace)}, "ab"},
      {"delete at the start", {Key(EKey::Home), Key(EKey::Delete)}, "bc"},
      {"insert in the middle", {Key(EKey::Home), Key(EKey::Right), Type("X")}, "aXbc"},
      {"shift extends the selection", {Key(EKey::End), Key(EKey::Left, true), Key(EKey::Left, true), Type("Z")}, "aZ"},
      {"left collapses the selection", {Key(EKey::Left), Type("<")}, "<abc"},
      {"control characters are dropped", {Key(EKey::End), Type("\x01\t")}, "abc"},
  };
  for (const Case& c : cases) {
    // The owners of earlier cases stay attached in the same place. This does no harm, because the
    // entry names its owner directly and each new one starts with an empty event list.
    RecordingControl* owner = Attach(IRECT(10, 10, 110, 30));
    mGraphics.CreateTextEntry(*owner, IText(14.f), owner->GetRECT(), "abc", kNoValIdx);
    for (const IKeyPress& key : c.keys) mGraphics.DispatchKeyDown(key);
    mGraphics.DispatchKeyDown(Key(EKey::Return));
    EXPECT_EQ(owner->mEvents, Log{std::string("text '") + c.result + "' -1"}) << c.name;
  }
}

TEST_F(Overlays, TheEntryAcceptsAtMostItsLengthInCodePoints) {
  RecordingControl* owner = Attach(IRECT(10, 10, 110, 30));
  owner->SetTextEntryLength(3);
  // The prefill is a byte that is not valid UTF-8. It is selected like any other prefill, so the
  // typed text replaces it and it uses up none of the three places.
  mGraphics.CreateTextEntry(*owner, IText(14.f), owner->GetRECT(), "\xFF", kNoValIdx);
  // The literal is split because a hex escape takes in every hex digit that follows, and "12345"
  // would become part of the last one. The three escaped bytes form a single code point, so with a
  // limit of 3 the code points kept are that one, 1 and 2: five bytes in all.
  mGraphics.DispatchKeyDown(
      Type("\xE2\x88\x92"
           "12345"));
  mGraphics.DispatchKeyDown(Key(EKey::Return));
  EXPECT_EQ(owner->mEvents, Log{"text '\xE2\x88\x92"
                                "12' -1"});
}

TEST_F(Overlays, ASecondEntryIsIgnoredAndTheFirstTextReachesTheFirstOwner) {
  RecordingControl* first = Attach(IRECT(10, 10, 110, 30));
  RecordingControl* second = Attach(IRECT(10, 50, 110, 70));
  mGraphics.CreateTextEntry(*first, IText(14.f), first->GetRECT(), "one", 0);
  // Must neither replace nor close the open entry; otherwise "one" could reach second, or be lost.
  mGraphics.CreateTextEntry(*second, IText(14.f), second->GetRECT(), "two", 0);
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), first);
  mGraphics.DispatchFocusLost(); // losing the focus commits
  EXPECT_EQ(first->mEvents, Log{"text 'one' 0"});
  EXPECT_TRUE(second->mEvents.empty());
}

TEST_F(Overlays, EscapeCancelsAndAPressOutsideCommitsWithoutReachingAControl) {
  RecordingControl* owner = Attach(IRECT(10, 10, 110, 30));
  RecordingControl* below = Attach(IRECT(0, 100, 400, 300));
  mGraphics.CreateTextEntry(*owner, IText(14.f), owner->GetRECT(), "kept", 0);
  // Escape closes the entry without any event, so an owner cannot count on hearing back from each
  // entry it opens.
  mGraphics.DispatchKeyDown(Key(EKey::Escape));
  EXPECT_TRUE(owner->mEvents.empty());

  mGraphics.CreateTextEntry(*owner, IText(14.f), owner->GetRECT(), "kept", 0);
  Press(50, 20); // inside: stays open
  Release(50, 20);
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), owner);
  // The press commits the entry and is then used up, so below hears neither it nor its release.
  Press(200, 200, 100);
  Release(200, 200);
  EXPECT_EQ(owner->mEvents, Log{"text 'kept' 0"});
  EXPECT_TRUE(below->mEvents.empty());
  // It comes 100 ms after the committing press and at the same point, so it would be a
  // double-click if that press had been remembered.
  Press(200, 200, 200); // and that press started no double-click sequence
  EXPECT_EQ(below->mEvents, Log{"down"});
}

TEST_F(Overlays, AnEntryForAParameterIsParsedByTheLayer) {
  RecordingControl* caption = Attach(IRECT(10, 10, 110, 30), 0);
  mGraphics.CreateTextEntry(*caption, IText(14.f), caption->GetRECT(), "10", 0);
  mGraphics.DispatchKeyDown(Type("75ms")); // letters are filtered out for a parameter
  mGraphics.DispatchKeyDown(Key(EKey::Return));
  // For a bound control the layer parses the text and sets the parameter itself, so the control
  // gets no text event. The host sees one "perform" with no gesture around it.
  EXPECT_TRUE(caption->mEvents.empty());
  EXPECT_EQ(mDelegate.Param(0).value, 75.0);
  EXPECT_EQ(mDelegate.TakeHostLog(), Log{"perform 0"});

  // Rebound while open: the text is dropped.
  mGraphics.CreateTextEntry(*caption, IText(14.f), caption->GetRECT(), "75", 0);
  caption->SetParamIdx(1);
  mGraphics.DispatchKeyDown(Type("1"));
  mGraphics.DispatchKeyDown(Key(EKey::Return));
  EXPECT_EQ(mDelegate.Param(0).value, 75.0);
  EXPECT_EQ(mDelegate.Param(1).value, 1.0);
}

// --- Popup menus.

class MenuFixture : public Overlays {
protected:
  void SetUp() override {
    // The rows are 0 First, 1 the separator, 2 Disabled, 3 Fourth and 4 More. The tests rely on
    // these numbers, both in the expected events and when working out where to click.
    mMenu.AddItem("First");
    mMenu.AddSeparator();
    mMenu.AddItem("Disabled", -1, IPopupMenu::Item::kDisabled);
    mMenu.AddItem("Fourth", -1, IPopupMenu::Item::kChecked);
    auto* sub = new IPopupMenu();
    sub->AddItem("Sub A");
    sub->AddItem("Sub B");
    mMenu.AddItem("More", sub);
    mOwner = Attach(IRECT(10, 10, 110, 30), 0);
    // Opens the menu from inside the press handler, when the host gesture for parameter 0 has
    // already begun.
    mOwner->mOnDown = [this] { mGraphics.CreatePopupMenu(*mOwner, mMenu, mOwner->GetRECT(), 0); };
    // Takes the log at the moment the choice is delivered, which separates what the host heard
    // before it from what it hears afterwards.
    mOwner->mOnMenu = [this] { mLogAtSelection = mDelegate.TakeHostLog(); };
  }
  // The choice is written back into this object, so it has to live for as long as the menu is
  // open.
  IPopupMenu mMenu;
  RecordingControl* mOwner = nullptr;
  Log mLogAtSelection;
};

TEST_F(MenuFixture, KeysSkipWhatCannotBeChosenAndTheGestureClosesAfterTheSelection) {
  Press(20, 20);
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), mOwner);
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
  Release(20, 20); // the press that opened the menu gets no release
  // The first Down highlights row 0. The second passes the separator and the disabled row and
  // stops at 3, which Return chooses.
  for (EKey key : {EKey::Down, EKey::Down, EKey::Return}) mGraphics.DispatchKeyDown(Key(key));
  EXPECT_EQ(mOwner->mEvents, (Log{"down", "menu 3 0"}));
  // At the selection the host has seen only "begin"; "end" follows after the handler returns. A
  // value set while handling the choice therefore falls inside the gesture.
  EXPECT_EQ(mLogAtSelection, Log{"begin 0"});
  EXPECT_EQ(mDelegate.TakeHostLog(), Log{"end 0"});
  EXPECT_EQ(mMenu.GetChosenItemIdx(), 3);
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
}

TEST_F(MenuFixture, AClickChoosesAnItemAndAClickOutsideDismisses) {
  Press(20, 20);
  Release(20, 20);
  // Rows of 20 px hang from the owner's bottom-left corner (y = 30).
  Press(40, 30 + 20 * 3 + 10, 1000);
  Release(40, 30 + 20 * 3 + 10);
  EXPECT_EQ(mOwner->mEvents.back(), "menu 3 0");
  // The times lie a second apart, so no press on the owner can pair with an earlier one and arrive
  // as a double-click.
  Press(20, 20, 2000);
  Press(390, 290, 3000);
  EXPECT_EQ(mOwner->mEvents.back(), "menu dismissed");
  Press(20, 20, 4000);
  mGraphics.DispatchKeyDown(Key(EKey::Escape));
  EXPECT_EQ(mOwner->mEvents.back(), "menu dismissed");
}

TEST_F(MenuFixture, AChoiceInASubmenuIsReportedWithTheSubmenu) {
  IPopupMenu* chosenMenu = nullptr;
  mOwner->mOnMenu = nullptr;
  Press(20, 20);
  // Hovering "More" opens the submenu on its right.
  mGraphics.DispatchMouseMove(40, 30 + 20 * 4 + 10, IMouseMod{});
  mGraphics.DispatchKeyDown(Key(EKey::Down));
  mGraphics.DispatchKeyDown(Key(EKey::Down));
  mGraphics.DispatchKeyDown(Key(EKey::Return));
  chosenMenu = mMenu.GetItem(4)->GetSubmenu();
  EXPECT_EQ(chosenMenu->GetChosenItemIdx(), 1);
  EXPECT_EQ(mOwner->mEvents.back(), "menu 1 0");
  // The top menu records no choice, so a handler has to look at the menu it is given and not at
  // the one it opened.
  EXPECT_EQ(mMenu.GetChosenItemIdx(), -1);
}

TEST_F(Overlays, AMenuStaysInsideTheEditorAndALongOneScrolls) {
  IPopupMenu menu;
  for (int i = 0; i < 40; ++i) // 40 rows of 20 px: more than the 300 px editor holds
    menu.AddItem(("Item " + std::to_string(i)).c_str());
  RecordingControl* bottomRight = Attach(IRECT(360, 280, 400, 300));
  mGraphics.CreatePopupMenu(*bottomRight, menu, bottomRight->GetRECT(), 0);
  // Pressing inside the menu's bounds (now the whole editor height) picks a row; the top row is 0.
  Press(395, 5);
  EXPECT_EQ(bottomRight->mEvents.back(), "menu 0 0");

  mGraphics.CreatePopupMenu(*bottomRight, menu, bottomRight->GetRECT(), 0);
  // With the list scrolled by three rows, the press at the same height now picks row 3. The next
  // opening starts at the top again, as its press at that height returns 0.
  mGraphics.DispatchMouseWheel(395, 150, IMouseMod{}, -3); // three rows further down
  Press(395, 5, 1000);
  EXPECT_EQ(bottomRight->mEvents.back(), "menu 3 0");
  // Moved in from the right edge: it starts left of its owner (whose left side is at 360).
  mGraphics.CreatePopupMenu(*bottomRight, menu, bottomRight->GetRECT(), 0);
  Press(356, 5, 2000);
  EXPECT_EQ(bottomRight->mEvents.back(), "menu 0 0");
  mGraphics.CreatePopupMenu(*bottomRight, menu, bottomRight->GetRECT(), 0);
  // x = 10 is outside the menu: it fills the height of the editor but not its width.
  Press(10, 150, 2500);
  EXPECT_EQ(bottomRight->mEvents.back(), "menu dismissed");

  // A short menu that does not fit below its owner opens above it.
  IPopupMenu shortMenu;
  shortMenu.AddItem("One");
  shortMenu.AddItem("Two");
  mGraphics.CreatePopupMenu(*bottomRight, shortMenu, bottomRight->GetRECT(), 0);
  // Two rows of 20 pixels above y = 280 cover 240 to 280, so y = 270 falls in the lower one, index
  // 1.
  Press(395, 280 - 10, 3000); // the lower row, just above the owner
  EXPECT_EQ(bottomRight->mEvents.back(), "menu 1 0");

  // Keys scroll the highlight into view.
  mGraphics.CreatePopupMenu(*bottomRight, menu, bottomRight->GetRECT(), 0);
  mGraphics.DispatchKeyDown(Key(EKey::Up)); // wraps to the last item
  // Row 39 is far below the visible part, which holds 15 of the 40 rows. Return chooses the
  // highlighted row, not one that happens to be on screen.
  mGraphics.DispatchKeyDown(Key(EKey::Return));
  EXPECT_EQ(bottomRight->mEvents.back(), "menu 39 0");
}

TEST_F(Overlays, ACaptionPromptsWithAMenuOfDisplayTexts) {
  auto* caption = new ICaptionControl(IRECT(10, 10, 110, 30), 1);
  mGraphics.AttachControl(caption);
  Press(20, 20);
  Release(20, 20);
  IPopupMenu& menu = mGraphics.GetPromptMenu();
  // An ASSERT, because the lines below read items 1 and 2 and must not run on a shorter menu.
  ASSERT_EQ(menu.NItems(), 3);
  EXPECT_STREQ(menu.GetItem(2)->GetText(), "1/16");
  // The check mark stands at the current value, here the default 1.
  EXPECT_TRUE(menu.GetItem(1)->GetChecked());
  // The highlight does not start at the checked item: three Downs go through 0 and 1 to 2, which
  // is the value the parameter ends with.
  mGraphics.DispatchKeyDown(Key(EKey::Down));
  mGraphics.DispatchKeyDown(Key(EKey::Down));
  mGraphics.DispatchKeyDown(Key(EKey::Down));
  mGraphics.DispatchKeyDown(Key(EKey::Return));
  EXPECT_EQ(mDelegate.Param(1).value, 2.0);
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 1", "perform 1", "end 1"}));
}

// --- Removing every control while the user is in the middle of something.

TEST_F(Overlays, RemoveAllControlsCancelsEverythingThatPointsAtAControl) {
  RecordingControl* entryOwner = Attach(IRECT(10, 10, 110, 30));
  mGraphics.CreateTextEntry(*entryOwner, IText(14.f), entryOwner->GetRECT(), "text", 0);
  // The entry still refers to its owner here. Removal has to cancel it without delivering the
  // text, and the test does not touch entryOwner again.
  mGraphics.RemoveAllControls();
  EXPECT_EQ(mGraphics.GetControlInTextEntry(), nullptr);
  mGraphics.DispatchKeyDown(Key(EKey::Return)); // nothing left to deliver to

  IPopupMenu menu;
  menu.AddItem("Only");
  RecordingControl* menuOwner = Attach(IRECT(10, 10, 110, 30), 1);
  menuOwner->mOnDown = [&] { mGraphics.CreatePopupMenu(*menuOwner, menu, menuOwner->GetRECT(), 0); };
  Press(20, 20);
  mGraphics.RemoveAllControls();
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
  // The press opened a gesture that would have ended with the menu's result. Removal must send the
  // "end" itself, or the host would go on treating the parameter as being edited.
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 1", "end 1"}));
  mGraphics.DispatchKeyDown(Key(EKey::Return));

  Attach(IRECT(0, 0, 400, 300), 0);
  Press(20, 20, 5000);
  mGraphics.RemoveAllControls();
  EXPECT_FALSE(mGraphics.ControlIsCaptured());
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 0", "end 0"}));
  // The button is still down from the user's point of view, so moves and a release keep arriving.
  // They must find no capture and send no second "end".
  mGraphics.DispatchMouseMove(40, 40, Left());
  Release(40, 40);
  EXPECT_TRUE(mDelegate.TakeHostLog().empty());
}

// --- Message boxes.

TEST_F(Overlays, AMessageBoxAnswersAtOnceThenCallsItsHandler) {
  std::string seenText, seenCaption;
  EMsgBoxType seenType = kMB_OK;
  // The script stands in for the user: it runs while the box is open, and the value it returns is
  // the answer.
  mGraphics.SetMessageBoxScript([&](const MessageBoxView& box) {
    seenText = box.Text();
    seenCaption = box.Caption();
    seenType = box.Type();
    return kYES;
  });
  // Starts as kNoResult so that the check below can tell whether the handler was called at all.
  EMsgBoxResult handled = kNoResult;
  const EMsgBoxResult answer =
      mGraphics.ShowMessageBox("Replace \xFF?", "Save preset", kMB_YESNO, [&](EMsgBoxResult r) { handled = r; });
  EXPECT_EQ(answer, kYES);
  EXPECT_EQ(handled, kYES);
  // The invalid byte has been replaced by the three bytes of the Unicode replacement character, so
  // the text shown is valid UTF-8.
  EXPECT_EQ(seenText, "Replace \xEF\xBF\xBD?");
  EXPECT_EQ(seenCaption, "Save preset");
  EXPECT_EQ(seenType, kMB_YESNO);
}

TEST_F(Overlays, KeysAnswerTheBoxAndEscapeMeansNo) {
  struct Case {
    EMsgBoxType type;
    std::vector<IKeyPress> keys;
    EMsgBoxResult expected;
  };
  // Return takes the default, which is Yes, and Right moves from Yes to No first. Escape depends
  // on the type of box: No where there is a choice, OK where that is the only button.
  for (const Case& c :
       {Case{kMB_YESNO, {Key(EKey::Return)}, kYES}, Case{kMB_YESNO, {Key(EKey::Escape)}, kNO},
        Case{kMB_YESNO, {Key(EKey::Right), Key(EKey::Return)}, kNO}, Case{kMB_OK, {Key(EKey::Escape)}, kOK}}) {
    mGraphics.SetMessageBoxScript([&](const MessageBoxView& box) {
      // The keys are sent while ShowMessageBox is still running, so the open box has to receive
      // them ahead of anything else.
      for (const IKeyPress& key : c.keys) mGraphics.DispatchKeyDown(key);
      EXPECT_TRUE(box.Answered());
      return box.Result();
    });
    EXPECT_EQ(mGraphics.ShowMessageBox("text", "caption", c.type), c.expected);
  }
}

TEST_F(Overlays, AMessageBoxFromAPressEndsThatPressAndItsGesture) {
  RecordingControl* button = Attach(IRECT(10, 10, 110, 30), 0);
  // The box opens inside the press handler and may swallow the real release. The capture and the
  // gesture are therefore ended for it, and the release below produces neither an "up" nor a
  // second "end".
  button->mOnDown = [&] { mGraphics.ShowMessageBox("Sure?", "Delete preset", kMB_YESNO); };
  Press(20, 20);
  EXPECT_EQ(mDelegate.TakeHostLog(), (Log{"begin 0", "end 0"}));
  Release(20, 20);
  EXPECT_EQ(button->mEvents, Log{"down"});
  EXPECT_TRUE(mDelegate.TakeHostLog().empty());
}

// --- Web pages.

TEST_F(Overlays, OnlyHttpsAddressesReachTheLauncherAsOneArgument) {
  std::vector<std::string> launched;
  // Records what would be launched and reports success, so no browser is opened by the test.
  mGraphics.SetUrlLauncher([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  // The refused ones include other schemes, a space, a line break, a scheme with nothing after it
  // and an empty string. The scheme is compared with case, so its upper-case form is refused too.
  for (const char* refused : {"http://example.org/", "file:///etc/passwd", "https://example.org/a b", "https://",
                              "HTTPS://example.org/", "https://example.org/\n", "javascript:alert(1)", ""})
    EXPECT_FALSE(mGraphics.OpenURL(refused)) << refused;
  EXPECT_FALSE(mGraphics.OpenURL(nullptr));
  // Apart from its length of more than 2100 characters this address is well formed, so it must be
  // the length that is refused.
  EXPECT_FALSE(mGraphics.OpenURL(("https://example.org/" + std::string(2100, 'a')).c_str()));
  EXPECT_TRUE(launched.empty());

  // The special characters have to arrive unchanged and in one piece, with nothing splitting or
  // expanding them on the way.
  EXPECT_TRUE(mGraphics.OpenURL("https://example.org/page#section;$(touch%20x)"));
  EXPECT_EQ(launched, Log{"https://example.org/page#section;$(touch%20x)"});
}

TEST_F(Overlays, AFailedLaunchIsReportedWhenAskedTo) {
  mGraphics.SetUrlLauncher([](const std::string&) { return false; });
  std::string reported;
  mGraphics.SetMessageBoxScript([&](const MessageBoxView& box) {
    reported = box.Text();
    return kOK;
  });
  // The last argument is the text to show when the launch fails. The call still returns false
  // after the box has been answered.
  EXPECT_FALSE(mGraphics.OpenURL("https://example.org/", nullptr, nullptr, "Could not open the page"));
  EXPECT_EQ(reported, "Could not open the page");
}

} // namespace
} // namespace iplug::igraphics::test
