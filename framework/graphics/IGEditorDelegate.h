// What the editor needs from the plug-in: parameter facts, the UI road to the host, the size hooks,
// and the editor's open, close and resize roads built on them.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace iplug {
class IParam;
}

namespace iplug::igraphics {

class IGraphics;

// The editor's size and scale as one record, readable from any thread.
struct EditorSnapshot {
  bool open = false;
  int logicalWidth = 0;
  int logicalHeight = 0;
  float drawScale = 1.f;
};

// Everything here runs on the UI thread unless a comment says otherwise.
class IGEditorDelegate {
public:
  using MakeGraphicsFunc = std::function<IGraphics*()>;
  using LayoutFunc = std::function<void(IGraphics*)>;

  IGEditorDelegate(int editorWidth, int editorHeight);
  virtual ~IGEditorDelegate();
  IGEditorDelegate(const IGEditorDelegate&) = delete;
  IGEditorDelegate& operator=(const IGEditorDelegate&) = delete;

  // --- Parameter facts, in the terms of the parameter objects (implemented by the plug-in base).
  virtual int NParams() const = 0;
  // The parameter object itself, for controls that read more than the facts below; may be null.
  virtual const IParam* GetParam(int paramIdx) const = 0;
  virtual double GetParamNormalized(int paramIdx) const = 0;
  virtual double GetParamDefaultNormalized(int paramIdx) const = 0;
  virtual double ParamToNormalized(int paramIdx, double value) const = 0;
  virtual double ParamFromNormalized(int paramIdx, double normalized) const = 0;
  virtual bool ParamIsStepped(int paramIdx) const = 0;
  virtual double ParamStep(int paramIdx) const = 0;
  // An enumeration, or a switch with display texts: edited through a menu of its display texts.
  virtual bool ParamIsListed(int paramIdx) const = 0;
  virtual std::vector<std::pair<double, std::string>> ParamDisplayTexts(int paramIdx) const = 0;
  virtual std::string ParamName(int paramIdx) const = 0;
  // The display text of the current value, and the label as it stands for it ("" when a display
  // text replaces the number).
  virtual std::string ParamDisplay(int paramIdx) const = 0;
  virtual std::string ParamLabel(int paramIdx) const = 0;
  virtual bool ParamStringToValue(int paramIdx, const char* text, double& value) const = 0;

  // --- The UI road: edits the user makes, told to the host inside gestures.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) = 0;
  virtual void SendParameterValueFromUI(int paramIdx, double normalized) = 0;
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) = 0;
  // Host automation that arrived on the audio road, handed to the editor at every frame tick.
  virtual void SendAudioRoadChangesToEditor() {}

  // --- Hooks the plug-in may override.
  // Width and height in whatever unit the caller uses; answers whether they were acceptable as given.
  virtual bool ConstrainEditorResize(int& width, int& height) const;
  // The same for a size the host proposes for its view, always in host pixels; the default is
  // ConstrainEditorResize. A plug-in whose hook lets its logical size through overrides this.
  virtual bool ConstrainHostViewSize(int& width, int& height) const { return ConstrainEditorResize(width, height); }
  // The host resized the view (physical pixels). The default rescales the editor to fill it.
  virtual void OnParentWindowResize(int width, int height);
  virtual void OnUIOpen() { SendCurrentParamValuesFromDelegate(); }
  virtual void OnUIClose() {}

  // --- The two editor callbacks, installed by the plug-in.
  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

  // --- The editor's life.
  IGraphics* GetUI() const { return mGraphics.get(); }
  // Opens the editor as a child of the platform window `parent`; answers the editor's own window.
  void* OpenWindow(void* parent);
  void CloseWindow();
  void LayoutUI(IGraphics* graphics);

  // --- The delegate road: values pushed into the editor's controls.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  void SendCurrentParamValuesFromDelegate();

  // --- Size and scale.
  // With needsPlatformResize false nothing is stored; otherwise EditorResize.
  bool EditorResizeFromUI(int physWidth, int physHeight, bool needsPlatformResize);
  // Stores the size and, when it changed, asks the host to resize its view.
  bool EditorResize(int physWidth, int physHeight);
  // Any thread.
  int GetEditorWidth() const { return mEditorWidth.load(); }
  int GetEditorHeight() const { return mEditorHeight.load(); }
  void SetEditorSize(int width, int height);
  // The display's scale as the host reports it; not finite or outside 0.5..8 is ignored.
  void SetPlatformScaleFromHost(float scale);
  float GetHostPlatformScale() const { return mPlatformScale.load(); }
  // Any thread: whether an editor is open, with its logical size and draw scale.
  EditorSnapshot GetEditorSnapshot() const;
  // The graphics object keeps the snapshot current (UI thread).
  void PublishEditorSnapshot(const EditorSnapshot& snapshot);

  int GetLastEditorWidth() const { return mLastEditorWidth; }
  int GetLastEditorHeight() const { return mLastEditorHeight; }
  float GetLastDrawScale() const { return mLastDrawScale; }

protected:
  // Asks the host to resize the editor's view to this physical size; false when it cannot (the
  // editor then resizes its own window).
  virtual bool ResizeHostView(int /*physWidth*/, int /*physHeight*/) { return false; }

private:
  std::atomic<int> mEditorWidth;
  std::atomic<int> mEditorHeight;
  std::atomic<float> mPlatformScale{1.f};
  mutable std::mutex mSnapshotMutex; // never taken on the audio thread
  EditorSnapshot mSnapshot;
  int mLastEditorWidth = 0;
  int mLastEditorHeight = 0;
  float mLastDrawScale = 0.f;
  // Last, so it goes first: the graphics object reports to the members above as it is destroyed.
  std::unique_ptr<IGraphics> mGraphics;
};

} // namespace iplug::igraphics
