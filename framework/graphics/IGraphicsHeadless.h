// The graphics object without a window, for tests and offline rendering: it draws into its back
// buffer, and message boxes are answered by a script instead of a user.
#pragma once

#include "IGraphics.h"
#include "MessageBoxView.h"

#include <functional>

namespace iplug::igraphics {

class IGraphicsHeadless : public IGraphics {
public:
  // Answers a message box; the default answers as Escape would.
  using MessageBoxScript = std::function<EMsgBoxResult(const MessageBoxView& box)>;

  using IGraphics::IGraphics;

  void SetMessageBoxScript(MessageBoxScript script) { mMessageBoxScript = std::move(script); }
  ECursor PlatformCursor() const { return mPlatformCursor; }
  int FocusRequests() const { return mFocusRequests; }

protected:
  void RunModalLoop(MessageBoxView& box) override {
    box.Answer(mMessageBoxScript ? mMessageBoxScript(box) : box.CancelResult());
  }
  void PlatformSetCursor(ECursor cursor) override { mPlatformCursor = cursor; }
  void PlatformTextEntryOpened() override { ++mFocusRequests; }

private:
  MessageBoxScript mMessageBoxScript;
  ECursor mPlatformCursor = ECursor::ARROW;
  int mFocusRequests = 0;
};

} // namespace iplug::igraphics
