// The shipped bundle's editor through our own host, as a Linux host opens it: embedded in a window
// of the host's under a private Xvfb, sized, resized from either side, drawn, and closed cleanly.
#include "BundleFixture.h"
#include "Screenshot.h"
#include "XvfbServer.h"

#include "host/MemoryStream.h"
#include "host/PluginEditor.h"

#include <cstring>
#include <utility>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace Steinberg;
using Size = std::pair<int, int>;

constexpr unsigned long kEditorBackground = 0x0A0A0A;

int gHostXErrors = 0;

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
    mParent = XCreateSimpleWindow(mHost, DefaultRootWindow(mHost), 0, 0, 1000, 456, 0, 0, 0x808080);
    XMapWindow(mHost, mParent);
    XSync(mHost, False);
    mPlugin = NewPlugin();
    ASSERT_NE(mPlugin, nullptr);
  }

  void TearDown() override {
    if (HasFailure() && mHost)
      iplug::test::SaveFailureScreenshot(mHost, mParent);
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
    mEditor = vst3host::PluginEditor::Open(*mPlugin->Controller(), mHost, mParent, error, [this](int width, int height) {
      XResizeWindow(mHost, mParent, static_cast<unsigned>(width), static_cast<unsigned>(height));
      return true;
    });
    ASSERT_NE(mEditor, nullptr) << error;
    Pump();
  }

  // Lets the server and the editor's run loop catch up.
  void Pump(int ms = 60) {
    XSync(mHost, False);
    mEditor->Loop().RunFor(ms);
  }

  std::vector<Window> EditorWindows() {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XQueryTree(mHost, mParent, &root, &parent, &children, &count);
    std::vector<Window> windows(children, children + count);
    if (children)
      XFree(children);
    return windows;
  }

  Size EditorWindowSize() {
    const std::vector<Window> windows = EditorWindows();
    if (windows.size() != 1)
      return {0, 0};
    XWindowAttributes attributes{};
    XGetWindowAttributes(mHost, windows[0], &attributes);
    return {attributes.width, attributes.height};
  }

  unsigned long ScreenPixel(int x, int y) {
    XImage* image = XGetImage(mHost, mParent, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // The project as the host saves it, with the editor size it holds.
  std::vector<char> SaveProject() {
    auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>();
    EXPECT_EQ(mPlugin->Component()->getState(stream.Get()), kResultOk);
    return stream->Bytes();
  }
  static Size SavedEditorSize(const std::vector<char>& project) {
    int32 width = 0, height = 0;
    std::memcpy(&width, project.data() + 12, 4);
    std::memcpy(&height, project.data() + 16, 4);
    return {width, height};
  }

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
  EXPECT_TRUE(mEditor->Loop().RunUntil([&] { return ScreenPixel(500, 228) == kEditorBackground; }, 5000))
      << std::hex << ScreenPixel(500, 228);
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
  EXPECT_EQ(mEditor->Frame().ResizeRequests(), (std::vector<Size>{{2000, 912}}));
  EXPECT_EQ(SizeOf(mEditor->Size()), Size(2000, 912));
  EXPECT_EQ(EditorWindowSize(), Size(2000, 912));
  EXPECT_EQ(SavedEditorSize(SaveProject()), Size(1000, 456)) << "still scale 1 in the editor's own terms";
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

TEST_F(EditorTest, OpensAtTheScaleOfTheRestoredProject) {
  std::vector<char> project = SaveProject();
  const int32 size[2] = {1500, 684};
  std::memcpy(project.data() + 12, size, sizeof size);
  auto stream = vst3host::MakeHostObject<vst3host::MemoryStream>(project);
  ASSERT_EQ(mPlugin->Component()->setState(stream.Get()), kResultOk);

  OpenEditor();
  EXPECT_EQ(SizeOf(mEditor->Size()), Size(1500, 684));
  EXPECT_EQ(EditorWindowSize(), Size(1500, 684));
  EXPECT_EQ(SavedEditorSize(SaveProject()), Size(1500, 684));
  EXPECT_EQ(mEditor->Close(), kResultOk);
  EXPECT_EQ(gHostXErrors, 0);
}

} // namespace
