// The editor's frame: one uniform scale for the 1000 x 456 layout, the size limits, and the
// agreement between the editor's size and the host's view. Owned by the plug-in object.
#pragma once

#include "EditorGeometry.h"
#include "IGEditorDelegate.h"
#include "IGraphics.h"

#include <atomic>
#include <functional>

inline constexpr int kEditorFPS = 60;

// A platform scale that is zero, negative or not a number counts as 1.
float UsablePlatformScale(float platformScale);

// Turns any proposed size (host pixels) into one with the editor's aspect whose logical scale lies
// within 0.75 to 2 at this platform scale. Answers whether the proposal was such a size already.
// Its own result passes unchanged, so a host echoing it back causes nothing further.
bool ConstrainEditorSize(int& width, int& height, float platformScale);

// The logical size at the window scale: what a state or preset stores (1500 x 684 at scale 1.5).
struct EditorSize {
  int width = 0;
  int height = 0;
};

class EditorWindow {
public:
  using GraphicsFactory = std::function<iplug::igraphics::IGraphics*(iplug::igraphics::IGEditorDelegate&, int width,
                                                                     int height, int fps, float drawScale)>;

  // `makeGraphics` creates the platform's graphics object (the X11 one in the plug-in).
  EditorWindow(iplug::igraphics::IGEditorDelegate& delegate, GraphicsFactory makeGraphics);

  // --- UI thread.
  // The make-graphics callback: the editor opens at the scale the stored editor size implies.
  iplug::igraphics::IGraphics* MakeGraphics() const;
  float GetUIScale() const;
  // Rescales an open editor and asks the host for the new size; without an editor nothing happens.
  void SetUIScale(float scale);
  // Sizes from IGraphics::Resize (logical) and from the host (host pixels): the logical size
  // always passes.
  bool ConstrainEditorResize(int& width, int& height) const;
  // A size the host proposes: host pixels only, so the logical size gets no shortcut.
  bool ConstrainHostViewSize(int& width, int& height) const;
  // The host resized its view (physical pixels).
  void OnParentWindowResize(int width, int height);
  // The editor opened: the bound controls take the parameters' values.
  void OnUIOpen();
  // The idle handler keeps the last platform scale seen while an editor exists.
  void RefreshPlatformScale();

  // --- Any thread (the host saves and restores states on a thread of its choice).
  // The open editor's size, else the stored one, in a state's terms.
  EditorSize SizeToSave() const;
  // The next editor opens at this size from a state; while one exists, or for a size that is not
  // positive, nothing changes. Any size, however large, ends up within the limits.
  void RestoreSize(EditorSize size);

private:
  float CurrentPlatformScale() const;

  iplug::igraphics::IGEditorDelegate& mDelegate;
  GraphicsFactory mMakeGraphics;
  std::atomic<float> mPlatformScale{1.f};
};
