// The shipped bundle's editor through our own host, as a Linux host opens it: embedded in a window
// of the host's under a private Xvfb, sized, resized from either side, drawn, used with xdotool as a
// person would, and closed cleanly.
#include "BundleFixture.h"
#include "Screenshot.h"
#include "XvfbServer.h"

#include "host/AudioBlock.h"
#include "host/MemoryStream.h"
#include "host/PluginEditor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace Steinberg;
using Size = std::pair<int, int>;

constexpr unsigned long kEditorBackground = 0x0A0A0A;

// An Xlib error handler receives no user data, so the count has to be global. SetUp resets it for
// each test.
int gHostXErrors = 0;

// Stands in for Xlib's default handler, which would end the process. Errors arrive asynchronously,
// so they are counted when replies are read, such as in XSync.
int CountXError(Display*, XErrorEvent*) {
  ++gHostXErrors;
  return 0;
}

Size SizeOf(const ViewRect& rect) { return {rect.getWidth(), rect.getHeight()}; }

class EditorTest : public qm::test::BundleTest {
protected:
  void SetUp() override {
    BundleTest::SetUp();
    ASSERT_FALSE(mServer.Display().empty()) << "Xvfb did not start";
    gHostXErrors = 0;
    XSetErrorHandler(CountXError);
    mHost = XOpenDisplay(nullptr);
    ASSERT_NE(mHost, nullptr);
    // The size is the editor's own at scale 1. The grey differs from the editor's background, so
    // the pixel check cannot pass on an undrawn window.
    mParent = XCreateSimpleWindow(mHost, DefaultRootWindow(mHost), 0, 0, 1000, 456, 0, 0, 0x808080);
    XMapWindow(mHost, mParent);
    // Waits until the server has created the window, so that its ID is valid for other connections
    // too.
    XSync(mHost, False);
    mPlugin = NewPlugin();
    ASSERT_NE(mPlugin, nullptr);
  }

  void TearDown() override {
    if (HasFailure() && mHost) iplug::test::SaveFailureScreenshot(mHost, mParent);
    mEditor.reset();
    mPlugin.reset();
    if (mHost) {
      XDestroyWindow(mHost, mParent);
      XCloseDisplay(mHost);
    }
  }

  void OpenEditor() {
    std::string error;
    // The host fits its window to every size the plug-in asks for.
    mEditor =
        vst3host::PluginEditor::Open(*mPlugin->Controller(), mHost, mParent, error, [this](int width, int height) {
          XResizeWindow(mHost, mParent, static_cast<unsigned>(width), static_cast<unsigned>(height));
          return true;
        });
    ASSERT_NE(mEditor, nullptr) << error;
    Pump();
  }

  // Lets the server and the editor's run loop catch up.
  void Pump(int ms = 60) {
    // Host requests must reach the server first, so that the editor's loop can react to their
    // effects.
    XSync(mHost, False);
    mEditor->Loop().RunFor(ms);
  }

  std::vector<Window> EditorWindows() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(mHost, mParent, &root, &parent, &children, &count);
    std::vector<Window> windows(children, children + count);
    if (children) XFree(children);
    return windows;
  }

  Size EditorWindowSize() {
    const std::vector<Window> windows = EditorWindows();
    if (windows.size() != 1) return {0, 0};
    XWindowAttributes attributes{};
    XGetWindowAttributes(mHost, windows[0], &attributes);
    return {attributes.width, attributes.height};
  }

  unsigned long ScreenPixel(int x, int y) {
    XImage* image = XGetImage(mHost, mParent, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // A person's hand on the pointer and the keys, through xdotool on the private server, in the host
  // window's pixels (it sits at the screen's origin).
  void Xdotool(const std::string& arguments) {
    XSync(mHost, False);
    EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    Pump(30);
  }
  void MoveTo(int x, int y) { Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)); }
  void Click(int x, int y) {
    MoveTo(x, y);
    Xdotool("mousedown 1");
    Xdotool("mouseup 1");
  }
  void Drag(int x, int y, int dy) {
    MoveTo(x, y);
    Xdotool("mousedown 1");
    for (int step = 1; step <= 8; ++step) MoveTo(x, y + dy * step / 8);
    Xdotool("mouseup 1");
  }
  void Key(const std::string& name) { Xdotool("key " + name); }
  void Type(const std::string& text) { Xdotool("type --delay 20 '" + text + "'"); }
  // A digest of what an area of the host's window shows, to see that it changed.
  std::string AreaPixels(int x, int y, int w, int h) {
    XImage* image =
        XGetImage(mHost, mParent, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    std::string pixels;
    if (!image) return pixels;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) pixels += std::to_string(XGetPixel(image, i, j) & 0xFFFFFF) + ",";
    XDestroyImage(image);
    return pixels;
  }
  double PlainValue(Steinberg::Vst::ParamID id) {
    return mPlugin->Controller()->normalizedParamToPlain(id, mPlugin->Controller()->getParamNormalized(id));
  }
  // The host's record of edits, each as "begin 7", "perform 7" or "end 7".
  std::vector<std::string> TakeEdits() {
    std::vector<std::string> edits;
    for (const auto& edit : mPlugin->Handler().TakeEdits()) {
      using Kind = vst3host::ComponentHandler::EditKind;
      const char* kind = edit.kind == Kind::kBegin ? "begin " : edit.kind == Kind::kPerform ? "perform " : "end ";
      if (edit.kind != Kind::kRestart) edits.push_back(kind + std::to_string(edit.id));
    }
    return edits;
  }

  // The project as the host saves it, with the editor size it holds.
  std::vector<char> SaveProject() {
    auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>();
    EXPECT_EQ(mPlugin->Component()->getState(stream.Get()), kResultOk);
    return stream->Bytes();
  }
  // Width is at bytes 12 to 15 and height at 16 to 19, in the machine's byte order, so the project
  // must hold at least 20 bytes. Copying avoids any demand on alignment.
  static Size SavedEditorSize(const std::vector<char>& project) {
    int32 width = 0, height = 0;
    std::memcpy(&width, project.data() + 12, 4);
    std::memcpy(&height, project.data() + 16, 4);
    return {width, height};
  }

  // Declared first so that it is destroyed last, after the editor and plug-in that draw on this
  // display.
  iplug::test::XvfbServer mServer;
  Display* mHost = nullptr;
  Window mParent = 0;
  std::unique_ptr<vst3host::Plugin> mPlugin;
  std::unique_ptr<vst3host::PluginEditor> mEditor;
};

TEST_F(EditorTest, OpensInTheHostsWindowDrawsAndClosesCleanly) {
  OpenEditor();
  EXPECT_EQ(SizeOf(mEditor->Size()), Size(1000, 456));
  EXPECT_EQ(EditorWindowSize(), Size(1000, 456));
  EXPECT_EQ(mEditor->View()->canResize(), kResultTrue);
  EXPECT_EQ(mEditor->Loop().Registrations(), 3u); // the X connection, the frame timer, the idle timer
  XSync(mHost, False);
  EXPECT_TRUE(mEditor->Loop().RunUntil([&] { return ScreenPixel(500, 410) == kEditorBackground; }, 5000))
      << std::hex << ScreenPixel(500, 410);
  EXPECT_TRUE(mEditor->Frame().ResizeRequests().empty()) << "scale 1 needs no resize";

  vst3host::RunLoop& loop = mEditor->Loop();
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(loop.Registrations(), 0u);
  XSync(mHost, False);
  EXPECT_TRUE(EditorWindows().empty());
  EXPECT_EQ(mPlugin->Terminate(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

TEST_F(EditorTest, HostResizingKeepsTheEditorsAspectAndRange) {
  OpenEditor();
  // Height is 0.456 of the width, and the width stays within 750 to 2000. For 1500x700 the width
  // is kept and the height becomes 684; 100x100 rises to 750x342 and 5000x5000 drops to 2000x912.
  const struct {
    Size proposed, given;
  } cases[] = {
      {{1500, 700}, {1500, 684}}, {{100, 100}, {750, 342}}, {{5000, 5000}, {2000, 912}}, {{1000, 456}, {1000, 456}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.proposed.first) + "x" + std::to_string(c.proposed.second));
    XResizeWindow(mHost, mParent, static_cast<unsigned>(c.given.first), static_cast<unsigned>(c.given.second));
    EXPECT_EQ(SizeOf(mEditor->Resize(c.proposed.first, c.proposed.second)), c.given);
    Pump();
    EXPECT_EQ(SizeOf(mEditor->Size()), c.given);
    EXPECT_EQ(EditorWindowSize(), c.given);
  }
  // The host echoing the size it just gave asks for nothing more.
  ViewRect same{0, 0, 1000, 456};
  EXPECT_EQ(mEditor->View()->onSize(&same), kResultOk);
  EXPECT_TRUE(mEditor->Frame().ResizeRequests().empty());
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

TEST_F(EditorTest, TheScreensScaleMakesThePluginAskTheHostForItsSize) {
  OpenEditor();
  FUnknown* view = mEditor->View();
  auto scaling = vst3host::QueryInterface<IPlugViewContentScaleSupport>(view);
  ASSERT_TRUE(scaling);
  EXPECT_EQ(scaling->setContentScaleFactor(2.f), kResultOk);
  Pump();
  // Doubling 1000x456 must lead to exactly one request. The callback from OpenEditor then fits the
  // host window to it.
  EXPECT_EQ(mEditor->Frame().ResizeRequests(), (std::vector<Size>{{2000, 912}}));
  EXPECT_EQ(SizeOf(mEditor->Size()), Size(2000, 912));
  EXPECT_EQ(EditorWindowSize(), Size(2000, 912));
  EXPECT_EQ(SavedEditorSize(SaveProject()), Size(1000, 456)) << "still scale 1 in the editor's own terms";
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

TEST_F(EditorTest, OpensAtTheScaleOfTheRestoredProject) {
  std::vector<char> project = SaveProject();
  // Both sides are 1.5 times the default, so the aspect is right and the editor has no reason to
  // correct the size.
  const int32 size[2] = {1500, 684};
  std::memcpy(project.data() + 12, size, sizeof size);
  auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>(project);
  // The state has to be restored before the editor opens, since the saved size decides how large
  // it opens.
  ASSERT_EQ(mPlugin->Component()->setState(stream.Get()), kResultOk);

  OpenEditor();
  EXPECT_EQ(SizeOf(mEditor->Size()), Size(1500, 684));
  EXPECT_EQ(EditorWindowSize(), Size(1500, 684));
  EXPECT_EQ(SavedEditorSize(SaveProject()), Size(1500, 684));
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

TEST_F(EditorTest, APersonUsesTheWholeEditor) {
  // Processing, so that taps are timed by the audio between them.
  ASSERT_EQ(mPlugin->Setup(48000, 480), kResultOk);
  ASSERT_EQ(mPlugin->SetActive(true), kResultOk);
  ASSERT_EQ(mPlugin->SetProcessing(true), kResultOk);
  OpenEditor();
  ASSERT_TRUE(mEditor->Loop().RunUntil([&] { return ScreenPixel(500, 410) == kEditorBackground; }, 5000));
  mEditor->Loop().RunFor(200);
  mPlugin->Handler().TakeEdits();
  constexpr Steinberg::Vst::ParamID kTimeL = 1, kSync = 5, kFeedback = 7, kTap = 14;

  // Turn FEEDBACK up: one gesture, and its caption shows the new value.
  const std::string feedbackCaption = AreaPixels(380, 368, 72, 14);
  const double feedbackBefore = PlainValue(kFeedback);
  Drag(416, 316, -40);
  mEditor->Loop().RunFor(100);
  EXPECT_GT(PlainValue(kFeedback), feedbackBefore + 10);
  std::vector<std::string> edits = TakeEdits();
  ASSERT_GE(edits.size(), 3u);
  EXPECT_EQ(edits.front(), "begin 7");
  EXPECT_EQ(edits[1], "perform 7");
  EXPECT_EQ(edits.back(), "end 7");
  EXPECT_NE(AreaPixels(380, 368, 72, 14), feedbackCaption);

  // Type a value into its caption.
  Click(416, 375);
  Type("45");
  Key("Return");
  mEditor->Loop().RunFor(100);
  EXPECT_NEAR(PlainValue(kFeedback), 45, 1e-9);
  edits = TakeEdits();
  EXPECT_NE(std::find(edits.begin(), edits.end(), "perform 7"), edits.end());

  // HOST SYNC off: the host hears it, and TIME L turns from a note value into milliseconds.
  const std::string timeLCaption = AreaPixels(232, 368, 76, 14);
  Click(510, 300);
  mEditor->Loop().RunFor(100);
  EXPECT_EQ(PlainValue(kSync), 0);
  EXPECT_EQ(TakeEdits(), (std::vector<std::string>{"begin 5", "perform 5", "end 5"}));
  EXPECT_NE(AreaPixels(232, 368, 76, 14), timeLCaption);

  // TAP four times, a quarter of a second of audio apart: each tap reaches the host and is let go
  // again, and the taps set TIME L (TIME R follows it through Link) on screen and in the host.
  const std::string timeLValue = AreaPixels(232, 368, 76, 14);
  vst3host::AudioBlock block(2, 2, 480);
  for (int i = 0; i < 4; ++i) {
    Click(510, 330);
    for (int b = 0; b < 25; ++b) // 25 x 480 frames at 48 kHz
      ASSERT_EQ(block.Process(*mPlugin->Processor(), 480), kResultOk);
    mEditor->Loop().RunFor(60);
  }
  int taps = 0, releases = 0;
  for (const auto& edit : mPlugin->Handler().TakeEdits())
    if (edit.kind == vst3host::ComponentHandler::EditKind::kPerform && edit.id == kTap)
      ++(edit.value > 0.5 ? taps : releases);
  EXPECT_EQ(taps, 4);
  EXPECT_EQ(releases, 4);
  EXPECT_NEAR(PlainValue(kTimeL), 250, 1);
  EXPECT_NE(AreaPixels(232, 368, 76, 14), timeLValue);

  // Save a preset through the bar's entry: the file is written and the bar shows its name.
  const std::string nameBox = AreaPixels(50, 6, 190, 20);
  Click(391, 16);
  Type("echo");
  Key("Return");
  mEditor->Loop().RunFor(100);
  const std::filesystem::path folder = std::filesystem::path(std::getenv("XDG_DATA_HOME"));
  bool saved = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    saved = saved || entry.path().filename() == "echo.qmdpreset";
  EXPECT_TRUE(saved) << "no echo.qmdpreset under " << folder;
  EXPECT_NE(AreaPixels(50, 6, 190, 20), nameBox);

  // "Window 1.5x" from the settings menu, chosen with the keys: the host is asked for the new size.
  Click(967, 16);
  for (int i = 0; i < 13; ++i) Key("Down");
  Key("Return");
  mEditor->Loop().RunFor(100);
  EXPECT_EQ(mEditor->Frame().ResizeRequests(), (std::vector<Size>{{1500, 684}}));
  EXPECT_EQ(EditorWindowSize(), Size(1500, 684));
  EXPECT_EQ(SavedEditorSize(SaveProject()), Size(1500, 684));

  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

TEST_F(EditorTest, ReplacingAPresetAsksInTheEditorsOwnMessageBox) {
  OpenEditor();
  ASSERT_TRUE(mEditor->Loop().RunUntil([&] { return ScreenPixel(500, 410) == kEditorBackground; }, 5000));
  auto saveAs = [&](const std::string& name) {
    Click(391, 16);
    Type(name);
    Key("Return");
    mEditor->Loop().RunFor(100);
  };
  saveAs("first");
  saveAs("second");
  std::filesystem::path first;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("XDG_DATA_HOME")))
    if (entry.path().filename() == "first.qmdpreset") first = entry.path();
  ASSERT_FALSE(first.empty());
  const auto firstWritten = std::filesystem::last_write_time(first);

  // "first" exists and is not the current preset: the next idle tick asks, in a box of the editor's
  // own that holds the host's loop until answered. The person answers with Return ("Yes") a moment
  // later, again in case the box was not up yet.
  ASSERT_EQ(std::system("(for i in 1 2 3 4; do sleep 1; xdotool key Return; done) >/dev/null 2>&1 &"), 0);
  saveAs("first");
  mEditor->Loop().RunUntil([&] { return std::filesystem::last_write_time(first) != firstWritten; }, 6000);
  EXPECT_NE(std::filesystem::last_write_time(first), firstWritten) << "the answer \"Yes\" replaces the file";
  mEditor->Loop().RunFor(4000); // the remaining keys land in the editor, where they do nothing
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

} // namespace
