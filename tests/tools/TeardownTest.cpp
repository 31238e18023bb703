// A host that closes the editor and destroys the instance from one of its own global destructors,
// after exit() has begun and the module's static objects are gone, as hosts with a global plug-in
// registry do. Run under the address sanitizer, a touched static that was already destroyed fails it.
#include "BundleFixture.h"
#include "XvfbServer.h"

#include "host/AudioBlock.h"
#include "host/PluginEditor.h"

#include <cstdlib>
#include <iostream>

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace {

class GlobalHost {
public:
  // Everything a host holds while a project is open: the module, a processing instance, its editor.
  void Open() {
    std::string error;
    mModule = vst3host::Module::Open(qm::test::kBundlePath, error);
    if (mModule) mPlugin = vst3host::Plugin::Create(*mModule, error);
    if (!mPlugin || mPlugin->Initialize() != Steinberg::kResultOk ||
        mPlugin->Setup(48000, 512) != Steinberg::kResultOk || mPlugin->SetActive(true) != Steinberg::kResultOk ||
        mPlugin->SetProcessing(true) != Steinberg::kResultOk)
      Fail("no processing instance: " + error);
    vst3host::AudioBlock block(2, 2, 512);
    block.SetInput(0, 0, 0.5);
    block.Process(*mPlugin->Processor(), 512);

    mDisplay = XOpenDisplay(nullptr);
    if (!mDisplay) Fail("no X server");
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1000, 456, 0, 0, 0);
    XMapWindow(mDisplay, mWindow);
    XSync(mDisplay, False);
    mEditor = vst3host::PluginEditor::Open(*mPlugin->Controller(), mDisplay, mWindow, error);
    if (!mEditor) Fail("no editor: " + error);
    mEditor->Loop().RunFor(200); // frames drawn, idle ticks run on the host's loop
  }

  // Runs after the module's own static destructors: it was constructed before the module was loaded.
  ~GlobalHost() {
    mEditor.reset();
    mPlugin.reset();
    mModule.reset();
    if (mDisplay) {
      XDestroyWindow(mDisplay, mWindow);
      XCloseDisplay(mDisplay);
    }
  }

private:
  [[noreturn]] static void Fail(const std::string& why) {
    std::cerr << why << std::endl;
    std::_Exit(2);
  }

  std::unique_ptr<vst3host::Module> mModule;
  std::unique_ptr<vst3host::Plugin> mPlugin;
  Display* mDisplay = nullptr;
  Window mWindow = 0;
  std::unique_ptr<vst3host::PluginEditor> mEditor;
};

GlobalHost gHost;

TEST(Teardown, TheEditorAndTheInstanceGoFromAGlobalDestructorAfterExitBegins) {
  GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: the module is first loaded there
  const iplug::test::XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  EXPECT_EXIT(
      {
        gHost.Open();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

} // namespace
