// A plug-in's editor opened the way Linux hosts open it: the "editor" view embedded in an X11
// window of the host's, with the host's frame and run loop around it. UI thread only.
#pragma once

#include "ComPtr.h"
#include "PlugFrame.h"
#include "vst3/interfaces/EditController.h"
#include "vst3/interfaces/PlugView.h"

#include <memory>
#include <string>

namespace vst3host {

class PluginEditor {
public:
  // Creates the view, gives it the frame and attaches it to `parentWindow` (an X11 window id);
  // empty with a reason in error when the plug-in has no such editor or refuses the window.
  // `resizeWindow` fits the host's window to the sizes the plug-in asks for.
  static std::unique_ptr<PluginEditor> Open(Steinberg::Vst::IEditController& controller, unsigned long parentWindow,
                                            std::string& error, PlugFrame::ResizeWindowFunc resizeWindow = {});

  PluginEditor(const PluginEditor&) = delete;
  PluginEditor& operator=(const PluginEditor&) = delete;
  ~PluginEditor() { Close(); }

  // removed, the frame taken back, then the view released; answers the result of removed.
  Steinberg::tresult Close();

  Steinberg::ViewRect Size() const;
  // The user dragging the host window's edge: the size the view allows (checkSizeConstraint), then
  // onSize with it. Answers the size the view got; a view that cannot resize keeps its own.
  Steinberg::ViewRect Resize(int width, int height);

  Steinberg::IPlugView* View() const { return mView.Get(); }
  PlugFrame& Frame() const { return *mFrame.Get(); }
  RunLoop& Loop() const { return mFrame->Loop(); }

private:
  PluginEditor() = default;

  ComPtr<PlugFrame> mFrame = ComPtr<PlugFrame>::Adopt(new PlugFrame);
  ComPtr<Steinberg::IPlugView> mView;
  bool mAttached = false;
};

} // namespace vst3host
