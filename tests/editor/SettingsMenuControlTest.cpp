// The settings menu: its twenty items with the current settings checked, and the dispatch of a choice,
// opened from a button and answered through the framework's own popup menu.
#include "SettingsMenuControl.h"

#include "FakeDelegate.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace iplug::igraphics;
using iplug::igraphics::test::FakeDelegate;
using iplug::igraphics::test::RecordingControl;
using Log = std::vector<std::string>;

// Stands in for the preset bar's settings button; the menu's rows of 20 px hang from its bottom.
const IRECT kSettingsButton(20, 10, 50, 38);

// Opens the menu as the editor does, by a click on a button, and answers it with real mouse and
// key events. A test calls AttachMenu, then OpenMenu, then ClickRow or PressEscape, and compares
// Rows() or mLog. The setters only write to the log and leave the fixture's members alone, so the
// checked rows change only when a test assigns those members itself.
class SettingsMenuTest : public testing::Test {
protected:
  SettingsMenuTest() {
    mButton = static_cast<RecordingControl*>(mGraphics.AttachControl(new RecordingControl(kSettingsButton)));
    // mMenu is read at the click, not here, where it is still null; AttachMenu therefore has to
    // run before OpenMenu.
    mButton->mOnDown = [this] { mMenu->BuildSettingsMenu(kSettingsButton); };
  }

  // The callbacks of a plug-in whose settings are the fixture's members; every action is logged.
  SettingsMenuControl::Callbacks RecordingCallbacks() {
    SettingsMenuControl::Callbacks c;
    c.getInputMode = [this] { return mInputMode; };
    c.setInputMode = [this](int mode) { mLog.push_back("input " + std::to_string(mode)); };
    c.getWindowScale = [this] { return mScale; };
    c.setWindowScale = [this](float scale) {
      char text[32];
      // Two decimals give the log a fixed form, such as "scale 1.00" for the 1x row.
      std::snprintf(text, sizeof text, "scale %.2f", scale);
      mLog.push_back(text);
    };
    c.getAccent = [this] { return mAccent; };
    c.setAccent = [this](int accent) { mLog.push_back("accent " + std::to_string(accent)); };
    // Adds two rows, the item and a separator, which become rows 17 and 18 between the window
    // sizes and the title.
    c.addUpdateItems = [this](IPopupMenu& menu) {
      menu.AddItem("Check for updates", -1, mUpdatesOn ? IPopupMenu::Item::kChecked : 0);
      menu.AddSeparator();
    };
    // The index counts from the first update item, not from the top of the menu: row 17 arrives as
    // 0.
    c.onUpdateItem = [this](int item) { mLog.push_back("update " + std::to_string(item)); };
    return c;
  }
  void AttachMenu(SettingsMenuControl::Callbacks callbacks, const char* version = "1.2.1") {
    mMenu = static_cast<SettingsMenuControl*>(
        mGraphics.AttachControl(new SettingsMenuControl(std::move(callbacks), version)));
  }

  void Click(float x, float y) {
    // A full second between clicks keeps two of them in a row from counting as a double-click.
    mTimeMs += 1000;
    mGraphics.DispatchMouseDown(x, y, Left(), mTimeMs);
    mGraphics.DispatchMouseUp(x, y, Left());
  }
  // The point lies inside kSettingsButton, so the press reaches mButton and its mOnDown.
  void OpenMenu() { Click(30, 20); }
  void PressEscape() {
    IKeyPress escape;
    escape.key = EKey::Escape;
    mGraphics.DispatchKeyDown(escape);
  }
  // Aims at the middle of a row: row 4 is at y = 38 + 80 + 10 = 128.
  void ClickRow(int item) { Click(40, kSettingsButton.B + 20.f * item + 10.f); }
  static IMouseMod Left() {
    IMouseMod m;
    m.L = true;
    return m;
  }

  // Each row as text, with "[x]" for a check mark, "(off)" for a disabled row, "---" for a separator.
  Log Rows() const {
    Log rows;
    const IPopupMenu& menu = mMenu->GetMenu();
    for (int i = 0; i < menu.NItems(); ++i) {
      const IPopupMenu::Item& item = *menu.GetItem(i);
      // No item carries a tag of its own, so a choice can only be told by its position.
      EXPECT_EQ(item.GetTag(), -1);
      if (item.GetIsSeparator())
        rows.push_back("---");
      else
        rows.push_back(std::string(item.GetChecked() ? "[x] " : "") + item.GetText() +
                       (item.GetEnabled() ? "" : " (off)"));
    }
    return rows;
  }

  FakeDelegate mDelegate;
  // Belongs to mDelegate, which must therefore be declared first.
  IGraphicsHeadless& mGraphics = mDelegate.OpenHeadless();
  RecordingControl* mButton = nullptr;
  SettingsMenuControl* mMenu = nullptr;
  int mInputMode = 2;
  // Accents start at row 4, so 3 checks row 7, "Blue".
  int mAccent = 3;
  float mScale = 1.5f;
  bool mUpdatesOn = true;
  Log mLog;
  uint32_t mTimeMs = 0;
};

// Hosts switch the process locale; the menu's numbers keep their points.
class DecimalCommaLocale {
public:
  // The old name is copied before the switch, since setlocale may reuse its buffer. The destructor
  // puts it back even where a failed ASSERT leaves the test early.
  DecimalCommaLocale() : mPrevious(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "de_DE.UTF-8"); }
  ~DecimalCommaLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }

private:
  std::string mPrevious;
};

TEST_F(SettingsMenuTest, ListsTwentyItemsWithTheCurrentSettingsChecked) {
  // Has to be in force before the menu is built, so that a row like "Window 0.75x" would show a
  // comma if its number followed the locale.
  const DecimalCommaLocale locale;
  AttachMenu(RecordingCallbacks());
  EXPECT_TRUE(mMenu->IsHidden());
  EXPECT_TRUE(mMenu->GetIgnoreMouse());
  // Until it is opened the control has no area and takes no mouse events, so it can't cover the
  // editor.
  EXPECT_TRUE(mMenu->GetRECT().Empty());
  OpenMenu();
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), mMenu);
  EXPECT_EQ(Rows(), (Log{"Input: auto",
                         "Input: stereo",
                         "[x] Input: left channel only",
                         "---",
                         "Green",
                         "Red",
                         "Orange",
                         "[x] Blue",
                         "Purple",
                         "DAW color",
                         "---",
                         "Window 0.75x",
                         "Window 1x",
                         "Window 1.25x",
                         "[x] Window 1.5x",
                         "Window 2x",
                         "---",
                         "[x] Check for updates",
                         "---",
                         "Quellmoor-delay 1.2.1 (off)"}));

  // Rebuilt from the callbacks at every opening.
  PressEscape();
  mInputMode = 0;
  mAccent = 5;
  mUpdatesOn = false;
  OpenMenu();
  const Log rows = Rows();
  // ASSERT, not EXPECT, because the lines below index into the rows.
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0], "[x] Input: auto");
  EXPECT_EQ(rows[2], "Input: left channel only");
  EXPECT_EQ(rows[9], "[x] DAW color");
  EXPECT_EQ(rows[17], "Check for updates");
}

// The scale in use need not be exactly one on offer, as a dragged corner can give 1.26. That is
// 0.01 from 1.25 and checks row 13; 1.3 is 0.05 away and checks none. 1.981 and 1.97 test both
// sides of the limit below 2.
TEST_F(SettingsMenuTest, AWindowRowIsCheckedWithinTwoHundredthsOfItsScale) {
  AttachMenu(RecordingCallbacks());
  const struct {
    float scale;
    int checkedRow; // -1: none
  } cases[] = {{1.f, 12}, {1.26f, 13}, {1.3f, -1}, {0.7501f, 11}, {1.981f, 15}, {1.97f, -1}, {0.5f, -1}};
  for (const auto& c : cases) {
    mScale = c.scale;
    OpenMenu();
    for (int row = 11; row <= 15; ++row)
      EXPECT_EQ(mMenu->GetMenu().GetItem(row)->GetChecked(), row == c.checkedRow) << c.scale << " row " << row;
    // An open popup would take the next click itself, so it is closed before the button is pressed
    // again.
    PressEscape();
  }
}

// Each group subtracts its first row: row 9 is accent 9 - 4 = 5 and row 17 is update item 0. Rows
// 2 and 14 are already checked and still reach their callbacks.
TEST_F(SettingsMenuTest, AChoiceReachesItsCallbackByPosition) {
  AttachMenu(RecordingCallbacks());
  const struct {
    int row;
    const char* action;
  } cases[] = {{0, "input 0"},     {1, "input 1"},     {2, "input 2"},     {4, "accent 0"},
               {6, "accent 2"},    {9, "accent 5"},    {11, "scale 0.75"}, {12, "scale 1.00"},
               {13, "scale 1.25"}, {14, "scale 1.50"}, {15, "scale 2.00"}, {17, "update 0"}};
  for (const auto& c : cases) {
    OpenMenu();
    ClickRow(c.row);
    EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
    EXPECT_EQ(mLog, Log{c.action}) << "row " << c.row;
    mLog.clear();
  }
}

TEST_F(SettingsMenuTest, SeparatorsTheTitleAndDismissingChangeNothing) {
  AttachMenu(RecordingCallbacks());
  OpenMenu();
  for (int row : {3, 10, 16, 18, 19}) ClickRow(row); // cannot be chosen: the menu stays open
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), mMenu);
  PressEscape();
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
  OpenMenu();
  // Row 18 spans this height, but x = 900 lies far to the right of the menu, so the click counts
  // as outside and closes it.
  Click(900, 400); // elsewhere
  EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
  EXPECT_TRUE(mLog.empty());
}

// Empty callbacks stand for input mode 0, accent 0 and scale 1. A null version becomes empty text,
// which leaves two spaces before "(off)" in the title row.
TEST_F(SettingsMenuTest, WithoutCallbacksTheDefaultsShowAndChoicesDoNothing) {
  AttachMenu({}, nullptr);
  OpenMenu();
  // No update items: the title follows the separator after the window sizes.
  EXPECT_EQ(Rows(), (Log{"[x] Input: auto", "Input: stereo", "Input: left channel only", "---", "[x] Green", "Red",
                         "Orange", "Blue", "Purple", "DAW color", "---", "Window 0.75x", "[x] Window 1x",
                         "Window 1.25x", "Window 1.5x", "Window 2x", "---", "Quellmoor-delay  (off)"}));
  for (int row : {0, 4, 12}) {
    ClickRow(row);
    EXPECT_EQ(mGraphics.GetControlInPopupMenu(), nullptr);
    // The choice closed the menu, so it is opened again for the next row.
    OpenMenu();
  }
}

} // namespace
