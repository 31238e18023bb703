// The editor's window as an XEmbed client, embedded by our own host the way the VST3 reference host
// embeds views: the property from creation, the embedder's messages, and focus for a text entry.
#include "IGraphicsHeadless.h"
#include "IGraphicsLinux.h"
#include "IPlugVST3.h"
#include "TestControls.h"
#include "XvfbServer.h"

#include "host/PluginEditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace iplug::test {
namespace {

using namespace Steinberg;
using igraphics::IGraphics;
using igraphics::IRECT;

// A window without _XEMBED_INFO, as an editor that does not speak XEmbed makes it.
class PlainWindowGraphics final : public igraphics::IGraphicsHeadless {
public:
  using IGraphicsHeadless::IGraphicsHeadless;
  // The base destructor can no longer reach this class's CloseWindow, so the window and its
  // connection have to go here. After an earlier close the call does nothing.
  ~PlainWindowGraphics() override { CloseWindow(); }
  // Uses an X connection of its own, so the host meets the window through the server, as it would
  // a foreign client's.
  void* OpenWindow(void* parent) override {
    mDisplay = XOpenDisplay(nullptr);
    mWindow = XCreateSimpleWindow(mDisplay, static_cast<Window>(reinterpret_cast<uintptr_t>(parent)), 0, 0, 400, 200, 0,
                                  0, 0);
    XMapWindow(mDisplay, mWindow);
    // Xlib buffers requests; the round trip makes sure the window exists on the server before its
    // id is handed out.
    XSync(mDisplay, False);
    return GetWindow();
  }
  void CloseWindow() override {
    // A null mDisplay means closed, which makes a second close, such as the destructor's,
    // harmless.
    if (!mDisplay) return;
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
    mDisplay = nullptr;
  }
  // The pointer carries the X window id as a number and must not be dereferenced.
  void* GetWindow() const override { return reinterpret_cast<void*>(static_cast<uintptr_t>(mWindow)); }

private:
  Display* mDisplay = nullptr;
  Window mWindow = 0;
};

Config EmbedConfig() {
  Config config;
  // The constructor's GetParam(0) and the control attached to parameter 0 both need this one
  // parameter.
  config.nParams = 1;
  config.plugHasUI = true;
  config.plugWidth = 400;
  config.plugHeight = 200;
  return config;
}

class EmbedPlug : public IPlugVST3 {
public:
  explicit EmbedPlug(bool plainWindow) : IPlugVST3(InstanceInfo{}, EmbedConfig()) {
    GetParam(0)->InitDouble("Mix", 50, 0, 100, 0.1, "%");
    // plainWindow is captured by value because the function runs after the constructor's argument
    // is gone.
    mMakeGraphicsFunc = [this, plainWindow]() -> IGraphics* {
      if (plainWindow) return new PlainWindowGraphics(*this, 400, 200, 60, 1.f);
      return igraphics::MakeGraphics(*this, 400, 200, 60, 1.f);
    };
    // mControl is set when this layout runs, so it stays null until an editor has been laid out.
    mLayoutFunc = [this](IGraphics* g) {
      mControl = static_cast<igraphics::test::RecordingControl*>(
          g->AttachControl(new igraphics::test::RecordingControl(g->GetBounds(), 0)));
    };
  }
  // Stops the timer while the object is still whole, before its members and base are destroyed.
  ~EmbedPlug() override { StopIdleTimer(); }
  void ProcessBlock(sample**, sample**, int) override {}

  igraphics::test::RecordingControl* mControl = nullptr;
};

class XEmbedTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(mServer.Display().empty());
    mHost = XOpenDisplay(nullptr);
    ASSERT_NE(mHost, nullptr);
    mParent = XCreateSimpleWindow(mHost, DefaultRootWindow(mHost), 0, 0, 400, 200, 0, 0, 0);
    XMapWindow(mHost, mParent);
    // The editor may use another connection, so the parent must exist on the server before its id
    // is passed on.
    XSync(mHost, False);
  }
  void TearDown() override {
    // The order matters: the editor works with the plug-in, the host's connection and the parent
    // window, so it goes first, and the connection goes last.
    mEditor.reset();
    // The plug-in is reference counted and is released rather than deleted; mPlug is null if the
    // test never reached Open.
    if (mPlug) mPlug->release();
    XDestroyWindow(mHost, mParent);
    XCloseDisplay(mHost);
  }

  // Makes the plug-in and embeds its view in mParent. On refusal the result is null and the reason
  // is in error, while mPlug stays set for the test to inspect and for TearDown to release. Call
  // it once per test, since another call would overwrite mPlug.
  std::unique_ptr<vst3host::PluginEditor> Open(bool plainWindow, std::string& error) {
    mPlug = new EmbedPlug(plainWindow);
    auto editor = vst3host::PluginEditor::Open(*mPlug, mHost, mParent, error);
    if (editor) Pump(editor->Loop());
    return editor;
  }
  // Sends the host's buffered requests and waits for the server to handle them before the loop
  // runs.
  void Pump(vst3host::RunLoop& loop, int ms = 50) {
    XSync(mHost, False);
    loop.RunFor(ms);
  }
  // Returns the property's values, or an empty vector when it is absent or has another type or
  // format.
  std::vector<long> XEmbedInfo(Window window) {
    const Atom info = XInternAtom(mHost, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // The length of 8 counts 32-bit units. Xlib delivers format 32 items as C longs, even where a
    // long has 64 bits, hence the cast to long.
    if (XGetWindowProperty(mHost, window, info, 0, 8, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
            Success &&
        type == info && format == 32)
      values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data) XFree(data);
    return values;
  }
  Window CurrentFocus() {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(mHost, &focus, &revert);
    return focus;
  }

  XvfbServer mServer;
  Display* mHost = nullptr;
  Window mParent = 0;
  EmbedPlug* mPlug = nullptr;
  std::unique_ptr<vst3host::PluginEditor> mEditor;
};

TEST_F(XEmbedTest, TheEditorsWindowCarriesItsXEmbedInfoAndIsEmbedded) {
  std::string error;
  mEditor = Open(false, error);
  ASSERT_NE(mEditor, nullptr) << error;
  EXPECT_EQ(XEmbedInfo(mEditor->ClientWindow()), (std::vector<long>{0, 1})) << "version 0, mapped";
  XWindowAttributes attributes{};
  XGetWindowAttributes(mHost, mEditor->ClientWindow(), &attributes);
  EXPECT_EQ(attributes.map_state, IsViewable);
  // Closing here rather than in TearDown lets the test check the result and that the plug-in's UI
  // is gone.
  EXPECT_EQ(mEditor->Close(), kResultOk);
  XSync(mHost, False);
  EXPECT_EQ(mPlug->GetUI(), nullptr);
}

TEST_F(XEmbedTest, TheHostRefusesAWindowWithoutXEmbedInfo) {
  std::string error;
  // The result is not kept, so mEditor stays null and the checks below go through mPlug.
  EXPECT_EQ(Open(true, error), nullptr);
  EXPECT_NE(error.find("_XEMBED_INFO"), std::string::npos) << error;
  EXPECT_EQ(mPlug->GetUI(), nullptr) << "the view was removed again";
}

// In the protocol's model the embedder keeps the X focus: a text entry asks for the logical focus,
// and the embedder taking it away again commits the entry.
TEST_F(XEmbedTest, ATextEntryAsksTheEmbedderForFocusAndCommitsWhenItGoes) {
  std::string error;
  mEditor = Open(false, error);
  ASSERT_NE(mEditor, nullptr) << error;
  const Window focusBefore = CurrentFocus();
  IGraphics* ui = mPlug->GetUI();
  ASSERT_NE(ui, nullptr);
  // The final -1 comes back as the number at the end of the logged "text 'kept' -1".
  ui->CreateTextEntry(*mPlug->mControl, igraphics::IText(14.f), IRECT(0, 0, 100, 20), "kept", -1);
  Pump(mEditor->Loop());
  EXPECT_EQ(mEditor->FocusRequests(), 1);
  EXPECT_EQ(CurrentFocus(), focusBefore) << "the X focus stays with the embedder";
  ASSERT_TRUE(ui->HasKeyboardUser());

  // Losing and regaining window activation is a different message from losing focus and must not
  // commit the entry.
  mEditor->SendWindowActivation(false);
  mEditor->SendWindowActivation(true);
  Pump(mEditor->Loop());
  EXPECT_TRUE(ui->HasKeyboardUser()) << "activation alone leaves the entry open";
  mEditor->SendFocusOut();
  Pump(mEditor->Loop());
  // Stops the test here if nothing was logged, as back() on an empty vector is undefined.
  ASSERT_FALSE(mPlug->mControl->mEvents.empty());
  EXPECT_EQ(mPlug->mControl->mEvents.back(), "text 'kept' -1");
  EXPECT_FALSE(ui->HasKeyboardUser());
}

} // namespace
} // namespace iplug::test
