// A plug-in's editor opened the way Linux hosts open it: the "editor" view embedded in an X11
// window of the host's, with the host's frame and run loop around it, and the host acting as a strict
// XEmbed embedder, as the VST3 reference host does. UI thread only.
#pragma once

#include "ComPtr.h"
#include "PlugFrame.h"
#include "vst3/interfaces/EditController.h"
#include "vst3/interfaces/PlugView.h"

#include <memory>
#include <string>

struct _XDisplay;

namespace vst3host {

class PluginEditor {
public:
  // Creates the view, gives it the frame and attaches it to `parentWindow`, an X11 window that the
  // host's connection `display` created (XEmbed requests from the editor arrive there). Empty with a
  // reason in error when the plug-in has no such editor, refuses the window, or its window does not
  // carry _XEMBED_INFO. `resizeWindow` fits the host's window to the sizes the plug-in asks for.
  static std::unique_ptr<PluginEditor> Open(Steinberg::Vst::IEditController& controller, _XDisplay* display,
                                            unsigned long parentWindow, std::string& error,
                                            PlugFrame::ResizeWindowFunc resizeWindow = {});

  PluginEditor(const PluginEditor&) = delete;
  PluginEditor& operator=(const PluginEditor&) = delete;
  ~PluginEditor() { Close(); }

  // removed, the frame taken back, then the view released; answers the result of removed.
  Steinberg::tresult Close();

  Steinberg::ViewRect Size() const;
  // The user dragging the host window's edge: the size the view allows (checkSizeConstraint), then
  // onSize with it. Answers the size the view got; a view that cannot resize keeps its own.
  Steinberg::ViewRect Resize(int width, int height);

  // The embedder's side of XEmbed: the editor's window, the focus requests it made (each answered
  // with FOCUS_IN), and the host moving the logical focus or its own activation away and back.
  unsigned long ClientWindow() const { return mClient; }
  int FocusRequests() const { return mFocusRequests; }
  void SendFocusOut();
  void SendWindowActivation(bool active);

  Steinberg::IPlugView* View() const { return mView.Get(); }
  PlugFrame& Frame() const { return *mFrame.Get(); }
  RunLoop& Loop() const { return mFrame->Loop(); }

private:
  PluginEditor() = default;

  bool Embed(std::string& error);
  void ProcessHostEvents();
  void SendXEmbed(long opcode, long detail = 0, long data1 = 0, long data2 = 0);
  void FollowMappedFlag();

  ComPtr<PlugFrame> mFrame = ComPtr<PlugFrame>::Adopt(new PlugFrame);
  ComPtr<Steinberg::IPlugView> mView;
  bool mAttached = false;
  _XDisplay* mDisplay = nullptr;
  unsigned long mParent = 0;
  unsigned long mClient = 0;
  unsigned long mXEmbedAtom = 0;
  unsigned long mXEmbedInfoAtom = 0;
  int mFocusRequests = 0;
};

} // namespace vst3host
