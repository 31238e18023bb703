// A modal message box drawn over the editor: caption, wrapped text, buttons, and its answer.
#pragma once

#include "IGraphicsStructs.h"

#include <string>
#include <vector>

namespace iplug::igraphics {

class IGraphics;

class MessageBoxView {
public:
  // Texts must be valid UTF-8.
  MessageBoxView(IGraphics& g, std::string text, std::string caption, EMsgBoxType type);

  const std::string& Text() const { return mText; }
  const std::string& Caption() const { return mCaption; }
  EMsgBoxType Type() const { return mType; }
  EMsgBoxResult Result() const { return mResult; }
  bool Answered() const { return mResult != kNoResult; }
  // The answer that Escape or closing the box gives.
  EMsgBoxResult CancelResult() const;
  void Answer(EMsgBoxResult result) { mResult = result; }

  void OnKey(const IKeyPress& key);
  void OnMouseDown(float x, float y);
  void Draw(IGraphics& g) const;
  const IRECT& Area() const { return mScreen; }

private:
  struct Button {
    const char* label;
    EMsgBoxResult result;
    IRECT rect;
  };

  void Layout(IGraphics& g);

  std::string mText;
  std::string mCaption;
  EMsgBoxType mType;
  IRECT mScreen;
  IRECT mBox;
  std::vector<std::string> mLines;
  std::vector<Button> mButtons;
  size_t mFocused = 0;
  EMsgBoxResult mResult = kNoResult;
};

} // namespace iplug::igraphics
