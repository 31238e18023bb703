// The framework's one-line text editor, drawn over the controls: text, caret, selection, keys.
#pragma once

#include "IGraphicsStructs.h"

#include <string>

namespace iplug::igraphics {

class IGraphics;

class TextEntry {
public:
  enum class Outcome { Editing, Commit, Cancel };

  // `text` must be valid UTF-8. At most maxLength code points; `numericOnly` admits only the
  // characters of a number.
  TextEntry(const IRECT& bounds, const IText& style, const std::string& text, int maxLength, bool numericOnly);

  const IRECT& Bounds() const { return mBounds; }
  std::string Text() const;

  Outcome OnKey(const IKeyPress& key);
  // A press inside the entry places the caret (with Shift, extends the selection).
  void OnMouseDown(IGraphics& g, float x, const IMouseMod& mod);
  void Draw(IGraphics& g) const;

private:
  void Insert(std::u32string_view typed);
  void EraseSelection();
  bool HasSelection() const { return mCaret != mAnchor; }
  void MoveCaret(size_t to, bool extend);
  // Logical x of the text's start, for the entry's alignment.
  float TextStart(IGraphics& g) const;
  float PrefixWidth(IGraphics& g, size_t codePoints) const;

  IRECT mBounds;
  IText mStyle;
  std::u32string mText;
  size_t mCaret = 0;  // code points
  size_t mAnchor = 0; // the other end of the selection
  int mMaxLength;
  bool mNumericOnly;
};

} // namespace iplug::igraphics
