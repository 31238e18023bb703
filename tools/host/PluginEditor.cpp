// A plug-in's editor in a window of the host's.
#include "PluginEditor.h"

#include <cstdint>

namespace vst3host {

using namespace Steinberg;

// Opens a plug-in's editor view inside an X11 window, then closes and resizes it. Open builds the
// object step by step and hands it out only once the view is attached. On a failure the half-built
// editor is destroyed, and its destructor runs Close, so teardown is the same for both outcomes.
// mAttached tells Close whether the view is owed a removed call.
std::unique_ptr<PluginEditor> PluginEditor::Open(Vst::IEditController& controller, unsigned long parentWindow,
                                                 std::string& error, PlugFrame::ResizeWindowFunc resizeWindow) {
  std::unique_ptr<PluginEditor> editor(new PluginEditor);
  editor->mFrame->SetResizeWindow(std::move(resizeWindow));
  editor->mView = ComPtr<IPlugView>::Adopt(controller.createView(Vst::ViewType::kEditor));
  if (!editor->mView) {
    error = "the plug-in has no editor view";
    return nullptr;
  }
  if (editor->mView->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
    error = "the editor cannot be embedded in an X11 window";
    return nullptr;
  }
  // The frame goes in before attached, because a view may ask for its run loop or a resize while
  // attaching.
  editor->mView->setFrame(editor->mFrame.Get());
  void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(parentWindow));
  if (editor->mView->attached(parent, kPlatformTypeX11EmbedWindowID) != kResultOk) {
    error = "the editor refused the host's window";
    return nullptr; // the frame is taken back as the editor goes
  }
  editor->mAttached = true;
  return editor;
}

tresult PluginEditor::Close() {
  if (!mView) return kResultOk;
  // A view that refused the window was never attached, so it gets no removed call.
  const tresult result = mAttached ? mView->removed() : kResultOk;
  mAttached = false;
  mView->setFrame(nullptr);
  mView.Reset();
  return result;
}

ViewRect PluginEditor::Size() const {
  ViewRect size{};
  if (mView) mView->getSize(&size);
  return size;
}

ViewRect PluginEditor::Resize(int width, int height) {
  if (!mView || mView->canResize() != kResultTrue) return Size();
  ViewRect size{0, 0, width, height};
  mView->checkSizeConstraint(&size);
  mView->onSize(&size);
  return size;
}

} // namespace vst3host
