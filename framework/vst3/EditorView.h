// The plug-in's editor view for the host: an X11 child window, its size and scale, and the host's
// run loop carrying its events, frames and idle ticks.
#pragma once

#include "vst3/interfaces/PlugView.h"

#include <atomic>
#include <memory>

namespace iplug {

class IPlugVST3;

namespace vst3 {

class EditorRunLoop;

// One per open editor; holds a reference to its plug-in so the plug-in outlives it. UI thread.
class EditorView final : public Steinberg::IPlugView, public Steinberg::IPlugViewContentScaleSupport {
public:
  explicit EditorView(IPlugVST3& plug);

  // FUnknown
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPlugView
  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float distance) override;
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                        Steinberg::int16 modifiers) override;
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool state) override;
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override;
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* rect) override;

  // IPlugViewContentScaleSupport
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

  // Asks the host to resize the view; false without a frame or when the host refuses.
  bool RequestResize(int width, int height);

private:
  ~EditorView();
  void Close();

  IPlugVST3& mPlug;
  std::atomic<Steinberg::uint32> mRefCount{1};
  Steinberg::IPlugFrame* mFrame = nullptr;
  Steinberg::Linux::IRunLoop* mRunLoop = nullptr;
  std::unique_ptr<EditorRunLoop> mEditorLoop; // while attached
  bool mIdleOnEditorLoop = false;
  bool mAttached = false;
};

} // namespace vst3
} // namespace iplug
