// The VST3 editor view as a host drives it: create, attach into an X11 window, run on the host's
// run loop, content scale and resizing round trips through the plug frame, remove and release.
#include "EditorView.h"
#include "IGraphicsLinux.h"
#include "IPlugVST3.h"
#include "PollEventLoop.h"
#include "TestControls.h"
#include "UiLock.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace iplug::test {
namespace {

using namespace Steinberg;
using igraphics::IGraphics;
using igraphics::IRECT;

// Plays the host for a real plug-in editor inside a private X server. The fixture creates a parent
// window on its own X connection, hands the view a fake plug frame and runs that frame's loop by
// hand, so with a host run loop the editor advances only while a test pumps it. Calls go from the
// test into the view, and resize requests come back through the frame, which answers at once.
// Tests observe the result through the plug-in's recorded sizes, idle counts and recording
// control. A view that was attached has to be removed and then released before the fixture is torn
// down.
Config EditorConfig() {
  Config config;
  config.nParams = 1;
  config.plugHasUI = true;
  config.plugWidth = 400;
  config.plugHeight = 200;
  config.plugMinWidth = 300;
  config.plugMaxWidth = 800;
  config.plugMinHeight = 150;
  config.plugMaxHeight = 400;
  config.plugHostResize = true;
  return config;
}

class EditorPlug : public IPlugVST3 {
public:
  EditorPlug() : IPlugVST3(InstanceInfo{}, EditorConfig()) {
    GetParam(0)->InitDouble("Mix", 50, 0, 100, 0.1, "%");
    // The same 400 x 200 as in the config, so the draw scale starts at 1 and a resize can be
    // checked as a ratio to it.
    mMakeGraphicsFunc = [this] { return igraphics::MakeGraphics(*this, 400, 200, 60, 1.f); };
    mLayoutFunc = [this](IGraphics* g) {
      // Set anew by each layout, so tests read the pointer only while an editor is open.
      mKnob = static_cast<igraphics::test::RecordingControl*>(
          g->AttachControl(new igraphics::test::RecordingControl(g->GetBounds(), 0)));
      if (mLayoutThrowsOnce) {
        // Cleared before throwing, so the next layout succeeds. The throw comes after
        // AttachControl to leave a half-built editor that the view has to clean up.
        mLayoutThrowsOnce = false;
        throw std::runtime_error("layout failed");
      }
    };
  }
  void ProcessBlock(sample**, sample**, int) override {}
  void OnParentWindowResize(int width, int height) override {
    mHostSizes.emplace_back(width, height);
    IPlugVST3::OnParentWindowResize(width, height);
  }
  void OnIdle() override {
    // Ticks may come from the timer thread or from the loop the test runs. Comparing thread ids
    // tells them apart, and the counters are atomic because the test reads them while another
    // thread may be counting.
    if (std::this_thread::get_id() == mTestThread)
      ++mIdleOnTestThread;
    else
      ++mIdleElsewhere;
  }
  igraphics::test::RecordingControl* mKnob = nullptr;
  bool mLayoutThrowsOnce = false; // after attaching its control
  std::vector<std::pair<int, int>> mHostSizes;
  // Taken during construction, so the plug-in has to be created on the thread that later pumps the
  // loop.
  const std::thread::id mTestThread = std::this_thread::get_id();
  std::atomic<int> mIdleOnTestThread{0}, mIdleElsewhere{0};
};

// A host's plug frame with its run loop, on a poll loop; resizeView answers with onSize at once.
class FakeFrame final : public IPlugFrame, public Linux::IRunLoop {
public:
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    *obj = nullptr;
    // The two interfaces are separate base subobjects, so each cast must match the requested id.
    // FUnknown is answered through IPlugFrame to give it one fixed identity.
    if (FUnknown::kIid.Matches(iid) || IPlugFrame::kIid.Matches(iid))
      *obj = static_cast<IPlugFrame*>(this);
    else if (Linux::IRunLoop::kIid.Matches(iid) && mOffersRunLoop)
      *obj = static_cast<Linux::IRunLoop*>(this);
    if (!*obj) return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++mRefs; }
  // Counts without deleting, because the frame is a member of the fixture. Starting from 1, a
  // count back at 1 shows that the view returned all the references it took.
  uint32 PLUGIN_API release() override { return --mRefs; }

  tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) override {
    mResizeRequests.emplace_back(newSize->getWidth(), newSize->getHeight());
    // Calls back into the view before the view's own resize request has returned, so the view must
    // cope with this nesting.
    return view->onSize(newSize);
  }
  tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override {
    // The loop callback below holds a bare pointer, so this reference keeps the handler alive
    // until Drop gives it back.
    handler->addRef();
    mIds[handler] = mLoop.AddFdHandler(fd, [handler, fd] { handler->onFDIsSet(fd); });
    return kResultOk;
  }
  tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override { return Drop(handler); }
  tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override {
    handler->addRef();
    mIds[handler] = mLoop.AddTimer(static_cast<int>(ms), [handler] { handler->onTimer(); });
    return kResultOk;
  }
  tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override { return Drop(handler); }

  PollEventLoop mLoop;
  // Holds one entry per registered handler, so its size is the number of live registrations and an
  // empty map shows that the view unregistered everything.
  std::map<FUnknown*, EventLoop::HandlerId> mIds;
  std::vector<std::pair<int, int>> mResizeRequests;
  int mRefs = 1;
  bool mOffersRunLoop = true;

private:
  tresult Drop(FUnknown* handler) {
    const auto it = mIds.find(handler);
    // An unknown handler is refused without a release, since no reference was taken for it.
    if (it == mIds.end()) return kInvalidArgument;
    mLoop.Remove(it->second);
    mIds.erase(it);
    // Released last: this may destroy the handler, so the loop and the map must have let go of it
    // by then.
    handler->release();
    return kResultOk;
  }
};

class EditorViewTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(mServer.Display().empty());
    // A null name makes Xlib read DISPLAY, so the server has to be running first; as an earlier
    // member than the frame, it also outlives it.
    mHost = XOpenDisplay(nullptr);
    ASSERT_NE(mHost, nullptr);
    // Larger than the 800 x 400 maximum of the view, so the parent does not cut off the resized
    // editor.
    mParent = XCreateSimpleWindow(mHost, DefaultRootWindow(mHost), 0, 0, 1000, 800, 0, 0, 0);
    XMapWindow(mHost, mParent);
    // Xlib buffers requests. Without this the parent might not exist on the server yet when the
    // editor names it from another connection.
    XSync(mHost, False);
    mPlug = new EditorPlug();
    mPlug->StartIdleTimer();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, so both pointers may still be null
    // here. The plug-in goes before the window that hosted its editor.
    if (mPlug) mPlug->release();
    if (mHost) {
      XDestroyWindow(mHost, mParent);
      XCloseDisplay(mHost);
    }
  }
  IPlugView* AttachedView() {
    IPlugView* view = mPlug->createView("editor");
    EXPECT_NE(view, nullptr);
    // The frame has to be set before attaching, since it is how the view finds the host's run
    // loop.
    view->setFrame(&mFrame);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(mParent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    Pump();
    return view;
  }
  void Pump(int ms = 50) {
    // Sends the test's own X requests and waits until the server has handled them, so the loop
    // then has their events to deliver.
    XSync(mHost, False);
    mFrame.mLoop.RunFor(ms);
  }
  ViewRect Size(IPlugView* view) {
    ViewRect rect{};
    view->getSize(&rect);
    return rect;
  }

  XvfbServer mServer;
  FakeFrame mFrame;
  EditorPlug* mPlug = nullptr;
  Display* mHost = nullptr;
  Window mParent = 0;
};

TEST_F(EditorViewTest, OnlyOneEditorViewForTheX11Platform) {
  IPlugView* view = mPlug->createView("editor");
  ASSERT_NE(view, nullptr);
  // Refused while the first view is alive; releasing that one makes room for another.
  EXPECT_EQ(mPlug->createView("editor"), nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeHWND), kResultFalse);
  view->release();
  // Asked after the release, so the null result comes from the name and not from the limit of one
  // view.
  EXPECT_EQ(mPlug->createView("something else"), nullptr);
  IPlugView* again = mPlug->createView("editor");
  EXPECT_NE(again, nullptr);
  again->release();
}

TEST_F(EditorViewTest, AttachingOpensTheEditorOnTheHostsRunLoop) {
  IPlugView* view = AttachedView();
  ASSERT_NE(mPlug->GetUI(), nullptr);
  EXPECT_EQ(mFrame.mIds.size(), 3u); // the X connection, the frame timer, the idle timer
  EXPECT_EQ(Size(view).getWidth(), 400);
  EXPECT_EQ(view->canResize(), kResultTrue);
  ASSERT_NE(mPlug->mKnob, nullptr);
  // The parameter's default of 50 in the range 0 to 100 is 0.5 when normalized.
  EXPECT_DOUBLE_EQ(mPlug->mKnob->GetValue(), 0.5); // the current value at open
  ASSERT_NE(mPlug->mKnob->GetParam(), nullptr);
  EXPECT_STREQ(mPlug->mKnob->GetParam()->GetName(), "Mix");

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(mPlug->GetUI(), nullptr);
  // Checked before the final release: removed() alone must unregister the handlers.
  EXPECT_TRUE(mFrame.mIds.empty());
  view->release();
  EXPECT_EQ(mFrame.mRefs, 1);
}

// An editor that failed half-way open leaves no window with controls behind for the next attach.
TEST_F(EditorViewTest, AFailedAttachLeavesNothingForTheNextAttachToAddTo) {
  mPlug->mLayoutThrowsOnce = true;
  IPlugView* view = mPlug->createView("editor");
  ASSERT_NE(view, nullptr);
  view->setFrame(&mFrame);
  const auto parent = reinterpret_cast<void*>(static_cast<uintptr_t>(mParent));
  // The exception from the layout must not cross into the host; it arrives as a result code.
  EXPECT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kInternalError);
  EXPECT_EQ(mPlug->GetUI(), nullptr);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_NE(mPlug->GetUI(), nullptr);
  // A count of 2 would mean that the control of the failed layout had survived into the second
  // attempt.
  EXPECT_EQ(mPlug->GetUI()->NControls(), 1);
  view->removed();
  view->release();
}

TEST_F(EditorViewTest, WithoutAHostRunLoopAThreadOfTheFrameworkCarriesTheEditor) {
  mFrame.mOffersRunLoop = false;
  IPlugView* view = AttachedView();
  EXPECT_TRUE(mFrame.mIds.empty());
  // These are root coordinates. The parent sits at the root's origin and the view at the parent's,
  // so (40, 40) falls inside the control.
  XTestFakeMotionEvent(mHost, -1, 40, 40, CurrentTime);
  XTestFakeButtonEvent(mHost, 1, True, CurrentTime);
  XTestFakeButtonEvent(mHost, 1, False, CurrentTime);
  XSync(mHost, False);
  std::vector<std::string> events;
  for (int i = 0; i < 200 && events.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The framework's thread writes these events, so they are copied under the UI lock. The sleep
    // stays outside the lock to let that thread work; the wait ends after about 2 seconds.
    std::lock_guard lock(UiLock());
    events = mPlug->mKnob->mEvents;
  }
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
  {
    std::lock_guard lock(UiLock());
    EXPECT_GT(mPlug->mKnob->mDraws, 0);
  }
  EXPECT_EQ(view->removed(), kResultOk);
  view->release();
}

TEST_F(EditorViewTest, IdleTicksRunOnTheHostsLoopWhileTheEditorIsOpen) {
  IPlugView* view = AttachedView();
  // The idle timer has run since SetUp, so this count may already be above zero; later checks
  // compare with it instead.
  const int elsewhereAtOpen = mPlug->mIdleElsewhere;
  EXPECT_TRUE(mFrame.mLoop.RunUntil([&] { return mPlug->mIdleOnTestThread >= 5; }, 5000));
  EXPECT_EQ(mPlug->mIdleElsewhere, elsewhereAtOpen);
  view->removed();
  view->release();
  // Back on the timer thread once the editor is gone.
  for (int i = 0; i < 100 && mPlug->mIdleElsewhere == elsewhereAtOpen; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(mPlug->mIdleElsewhere, elsewhereAtOpen);
}

TEST_F(EditorViewTest, TheContentScaleResizesTheViewThroughThePlugFrame) {
  IPlugView* view = AttachedView();
  IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::kIid.Data(), reinterpret_cast<void**>(&scaling)),
            kResultOk);
  scaling->setContentScaleFactor(2.f);
  scaling->release();
  Pump();
  // Exactly one request is expected: 400 x 200 at content scale 2.
  EXPECT_EQ(mFrame.mResizeRequests, (std::vector<std::pair<int, int>>{{800, 400}}));
  EXPECT_EQ(Size(view).getWidth(), 800);
  // The host's echo of the plug-in's own size reaches the plug-in and changes no scale.
  EXPECT_EQ(mPlug->mHostSizes, (std::vector<std::pair<int, int>>{{800, 400}}));
  // The doubled size comes from the content scale, so the draw scale stays at 1, unlike after a
  // resize made by the host.
  EXPECT_EQ(mPlug->GetUI()->GetDrawScale(), 1.f);
  XWindowAttributes attributes{};
  XGetWindowAttributes(mHost, reinterpret_cast<uintptr_t>(mPlug->GetUI()->GetWindow()), &attributes);
  EXPECT_EQ(attributes.width, 800);
  view->removed();
  view->release();
}

TEST_F(EditorViewTest, HostResizingIsConstrainedAndRescalesTheEditor) {
  IPlugView* view = AttachedView();
  ViewRect proposal{0, 0, 2000, 100};
  EXPECT_EQ(view->checkSizeConstraint(&proposal), kResultTrue);
  // The proposal is corrected in place, each side on its own: 2000 drops to the maximum width 800,
  // and 100 rises to the minimum height 150.
  EXPECT_EQ(proposal.getWidth(), 800);
  EXPECT_EQ(proposal.getHeight(), 150);
  ViewRect size{0, 0, 600, 300};
  EXPECT_EQ(view->onSize(&size), kResultOk);
  Pump();
  // 600 / 400 and 300 / 200 both give 1.5.
  EXPECT_FLOAT_EQ(mPlug->GetUI()->GetDrawScale(), 1.5f);
  view->removed();
  view->release();
}

TEST_F(EditorViewTest, KeysStayWithTheHostUnlessAnEntryIsOpen) {
  IPlugView* view = AttachedView();
  // With no entry open the key is reported as unhandled, which leaves it to the host.
  EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
  IGraphics* ui = mPlug->GetUI();
  ui->CreateTextEntry(*mPlug->mKnob, igraphics::IText(14.f), IRECT(0, 0, 100, 20), "", -1);
  // A host that announced no XEmbed embedding: the entry takes the X focus itself.
  Window focus = 0;
  int revert = 0;
  XSync(mHost, False);
  XGetInputFocus(mHost, &focus, &revert);
  EXPECT_EQ(focus, static_cast<Window>(reinterpret_cast<uintptr_t>(ui->GetWindow())));
  EXPECT_EQ(view->onKeyDown(u'7', 0, 0), kResultTrue);
  EXPECT_EQ(view->onKeyDown(0, 4, 0), kResultTrue); // return
  Pump();
  EXPECT_EQ(mPlug->mKnob->mEvents.back(), "text '7' -1");
  ui->CreateTextEntry(*mPlug->mKnob, igraphics::IText(14.f), IRECT(0, 0, 100, 20), "kept", -1);
  EXPECT_EQ(view->onFocus(false), kResultOk); // the host takes the keyboard: the entry commits
  // No Pump comes before this check: the commit has to happen inside onFocus itself.
  EXPECT_EQ(mPlug->mKnob->mEvents.back(), "text 'kept' -1");
  view->removed();
  view->release();
}

} // namespace
} // namespace iplug::test
