// The editor's graphics object: the control list, the frame loop, mouse and key dispatch, drawing on
// cairo, text, SVG, and the framework's own text entry, popup menus and message boxes.
// Everything runs on the UI thread. Platform layers derive from it and supply a window.
#pragma once

#include "IControl.h"
#include "IGraphicsStructs.h"
#include "IPopupMenu.h"
#include "ISVG.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace iplug::igraphics {

class Font;
class IGEditorDelegate;
class MessageBoxView;
class PopupMenuView;
class TextEntry;

using IMsgBoxCompletionHandlerFunc = std::function<void(EMsgBoxResult)>;
// Starts a program that opens the URL; answers whether it started.
using UrlLauncher = std::function<bool(const std::string& url)>;

inline constexpr float kMinDrawScale = 0.5f;
inline constexpr float kMaxDrawScale = 4.f;

// Whether OpenURL may hand this address to the system: absolute https, at most 2048 bytes, no
// control characters and no blanks.
bool IsOpenableUrl(const char* url);

class IGraphics {
public:
  IGraphics(IGEditorDelegate& delegate, int width, int height, int fps = 60, float drawScale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IGEditorDelegate* GetDelegate() const { return &mDelegate; }

  // --- Size and scale.
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  float GetDrawScale() const { return mDrawScale; }
  float GetPlatformWindowScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  // Logical size at the draw scale, and that times the platform scale, truncated in single precision.
  int WindowWidth() const { return static_cast<int>(static_cast<float>(mWidth) * mDrawScale); }
  int WindowHeight() const { return static_cast<int>(static_cast<float>(mHeight) * mDrawScale); }
  int PhysicalWidth() const { return static_cast<int>(mScreenScale * static_cast<float>(WindowWidth())); }
  int PhysicalHeight() const { return static_cast<int>(mScreenScale * static_cast<float>(WindowHeight())); }
  int FPS() const { return mFPS; }
  IRECT GetBounds() const { return {0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)}; }
  void Resize(int width, int height, float scale, bool needsPlatformResize = true);
  void SetScreenScale(float scale);
  void SetLayoutOnResize(bool layoutOnResize) { mLayoutOnResize = layoutOnResize; }

  // --- Controls.
  IControl* AttachControl(IControl* control, int tag = kNoTag, const char* group = "");
  void AttachPanelBackground(const IPattern& pattern);
  IControl* GetControlWithTag(int tag) const;
  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int index) const;
  void ForControlWithParam(int paramIdx, const std::function<void(IControl*)>& func) const;
  void RemoveAllControls();
  void SetAllControlsDirty();
  void EnableMouseOver(bool enable) { mMouseOverEnabled = enable; }
  bool ControlIsCaptured() const { return mCapturedControl != nullptr; }
  bool ControlIsCaptured(const IControl* control) const { return control && mCapturedControl == control; }
  IControl* GetControlInTextEntry() const { return mTextEntryOwner; }
  IControl* GetControlInPopupMenu() const { return mPopupOwner; }

  // --- The frame loop: one tick polls, collects the dirty region, draws it and presents it.
  void TickFrame();
  // Marks a logical area to be drawn at the next frame, whoever lies there.
  void InvalidateArea(const IRECT& area);

  // --- Drawing; valid inside IControl::Draw (and overlays). Logical pixels, degrees clockwise from 12.
  void FillRect(const IColor& color, const IRECT& r, const IBlend* blend = nullptr);
  void FillRoundRect(const IColor& color, const IRECT& r, float radius, const IBlend* blend = nullptr);
  void DrawRect(const IColor& color, const IRECT& r, const IBlend* blend = nullptr, float thickness = 1.f);
  void DrawRoundRect(const IColor& color, const IRECT& r, float radius, const IBlend* blend = nullptr,
                     float thickness = 1.f);
  void FillEllipse(const IColor& color, const IRECT& r, const IBlend* blend = nullptr);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr);
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* blend = nullptr,
                  float thickness = 1.f);
  void FillTriangle(const IColor& color, float x1, float y1, float x2, float y2, float x3, float y3,
                    const IBlend* blend = nullptr);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* blend = nullptr,
                float thickness = 1.f);
  void DrawArc(const IColor& color, float cx, float cy, float r, float a1, float a2, const IBlend* blend = nullptr,
               float thickness = 1.f);
  void DrawRadialLine(const IColor& color, float cx, float cy, float angle, float rMin, float rMax,
                      const IBlend* blend = nullptr, float thickness = 1.f);
  void PathClear();
  void PathMoveTo(float x, float y);
  void PathLineTo(float x, float y);
  void PathArc(float cx, float cy, float r, float a1, float a2, EWinding winding = EWinding::CW);
  void PathClose();
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* blend = nullptr);
  void PathFill(const IPattern& pattern, const IFillOptions& options = IFillOptions(), const IBlend* blend = nullptr);

  // --- Text and fonts.
  bool LoadFont(const char* fontID, const char* resourceName);
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* blend = nullptr);
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  // The em size handed to FreeType for a text style; 0 when its font is not loaded.
  float FontEmSize(const IText& text) const;

  // --- SVG.
  ISVG LoadSVG(const char* resourceName, const char* units = "px", float dpi = 72.f);
  void DrawSVG(const ISVG& svg, const IRECT& bounds, const IBlend* blend = nullptr);

  // --- Text entry, popup menus, message boxes, cursors, web pages.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str, int valIdx = 0);
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  // Modal: answers once the user has answered, then calls the handler with the same answer.
  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                               IMsgBoxCompletionHandlerFunc completionHandler = nullptr);
  ECursor SetMouseCursor(ECursor cursor);
  bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmText = nullptr,
               const char* errorText = nullptr);
  void SetUrlLauncher(UrlLauncher launcher) { mUrlLauncher = std::move(launcher); }
  // The prompt menu of PromptUserInput, kept here so that it outlives the call.
  IPopupMenu& GetPromptMenu() { return mPromptMenu; }

  // --- Input from the window layer, in physical pixels. `timeMs` is the event's time stamp.
  void DispatchMouseDown(float physX, float physY, const IMouseMod& mod, uint32_t timeMs);
  void DispatchMouseUp(float physX, float physY, const IMouseMod& mod);
  void DispatchMouseMove(float physX, float physY, const IMouseMod& mod);
  void DispatchMouseWheel(float physX, float physY, const IMouseMod& mod, float delta);
  void DispatchMouseLeave();
  // Answers whether the key was used (only while an entry, menu or box is open).
  bool DispatchKeyDown(const IKeyPress& key);
  void DispatchFocusLost();
  bool HasKeyboardUser() const { return mTextEntry || mPopup || mMessageBox; }

  // --- The back buffer: the drawn editor at its physical size.
  cairo_surface_t* BackBuffer() const { return mBackBuffer; }
  bool WritePNG(const char* path) const;
  // Closes entry and menu without callbacks and ends a press gesture (editor close).
  void CancelInteractions();

  // --- The platform window (none for the headless back end).
  virtual void* OpenWindow(void* /*parent*/) { return nullptr; }
  virtual void CloseWindow() {}
  virtual void* GetWindow() const { return nullptr; }
  // Resizes the platform window (physical pixels), when the host has agreed or cannot be asked.
  virtual void SetWindowSize(int /*physWidth*/, int /*physHeight*/) {}

protected:
  // Copies the given device-pixel area of the back buffer to the window.
  virtual void PresentFrame(int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
  virtual void PlatformSetCursor(ECursor /*cursor*/) {}
  virtual void PlatformTextEntryOpened() {}
  // Runs until the box has an answer; the layer draws the box itself.
  virtual void RunModalLoop(MessageBoxView& box) = 0;

  // For message-box loops: draws the overlays over the back buffer and presents that area.
  void DrawMessageBoxFrame(MessageBoxView& box);

private:
  friend class IControl;

  struct DirtyRegion {
    std::vector<IRECT> rects;
    void Add(const IRECT& r);
    bool Empty() const { return rects.empty(); }
  };

  void ResizeBackBuffer();
  void PublishSnapshot();
  void BeginDrawing();
  void DrawRegion(const IRECT& area);
  void DrawControlClipped(IControl& control, const IRECT& clip);
  void DrawOverlays(const IRECT& area);
  void SetSourceColor(const IColor& color, const IBlend* blend);
  void StrokeAndClear(const IColor& color, const IBlend* blend, float thickness, ELineCap cap = ELineCap::Butt);
  void FillAndClear(const IColor& color, const IBlend* blend);
  void AddRoundRectPath(const IRECT& r, float radius);
  void AddArcPath(float cx, float cy, float r, float a1, float a2, EWinding winding);
  const Font* FindFont(const std::string& fontID) const;
  float BaselineOffset(const Font& font, const IText& text, const IRECT& bounds) const;

  IControl* HitTest(float x, float y, bool forMouseOver) const;
  void BeginPressGesture(IControl& control);
  void EndPressGesture();
  void ReleaseCapture(bool endGesture);
  void UpdateMouseOver(float x, float y, const IMouseMod& mod);
  void ClearMouseOver(bool notify);
  void DeliverPendingCompletions();
  void CommitTextEntry();
  void CloseTextEntry();
  void CompletePopupMenu(IPopupMenu* chosenMenu, int chosenIdx);
  void ClosePopupMenu();

  IGEditorDelegate& mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale;
  float mScreenScale = 1.f;
  bool mLayoutOnResize = false;
  bool mMouseOverEnabled = false;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::map<int, IControl*> mTags;
  DirtyRegion mDirtyRegion;
  bool mInFrame = false;

  cairo_surface_t* mBackBuffer = nullptr;
  cairo_t* mContext = nullptr;
  std::unordered_map<std::string, std::unique_ptr<Font>> mFonts;
  std::unordered_map<std::string, ISVG> mSVGs;

  // Mouse state. Positions in physical pixels.
  IControl* mCapturedControl = nullptr;
  std::vector<int> mPressGestureParams; // parameters whose gesture the current press opened
  IControl* mMouseOverControl = nullptr;
  bool mButtonHeld = false;
  float mLastPhysX = 0.f, mLastPhysY = 0.f;
  struct PressRecord {
    bool valid = false;
    bool left = false, right = false;
    uint32_t timeMs = 0;
    float physX = 0.f, physY = 0.f;
  } mLastPress;
  ECursor mCursor = ECursor::ARROW;

  // Overlays.
  std::unique_ptr<TextEntry> mTextEntry;
  IControl* mTextEntryOwner = nullptr;
  int mTextEntryValIdx = 0;
  int mTextEntryParam = kNoParameter;
  std::unique_ptr<PopupMenuView> mPopup;
  IControl* mPopupOwner = nullptr;
  IPopupMenu* mPopupMenu = nullptr;
  int mPopupValIdx = 0;
  int mPopupParam = kNoParameter;
  std::vector<int> mPopupGestureParams;
  IPopupMenu mPromptMenu;
  MessageBoxView* mMessageBox = nullptr;

  // Completions waiting for the end of the event that caused them.
  struct PendingText {
    bool pending = false;
    IControl* owner = nullptr;
    int valIdx = 0;
    int param = kNoParameter;
    std::string text;
  } mPendingText;
  struct PendingMenu {
    bool pending = false;
    IControl* owner = nullptr;
    IPopupMenu* chosenMenu = nullptr; // null: dismissed
    int chosenIdx = -1;
    int valIdx = 0;
    int param = kNoParameter;
    std::vector<int> gestureParams;
  } mPendingMenu;

  UrlLauncher mUrlLauncher;
};

} // namespace iplug::igraphics
