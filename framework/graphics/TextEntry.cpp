// The framework's text entry.
#include "TextEntry.h"

#include "IGraphics.h"
#include "Unicode.h"

#include <algorithm>

namespace iplug::igraphics {

namespace {

// Edits one line of text as code points, so caret and selection never split a UTF-8 sequence. Keys
// and presses change only the text, the caret and the anchor, the selection being the span between
// those two. Drawing and hit testing both derive positions from TextStart plus the measured width
// of a prefix, which keeps caret, selection and clicks aligned. OnKey reports Commit or Cancel and
// leaves acting on it to the caller, who reads the result with Text.
constexpr float kPadding = 2.f;

bool IsNumberCharacter(char32_t c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

} // namespace

TextEntry::TextEntry(const IRECT& bounds, const IText& style, const std::string& text, int maxLength, bool numericOnly)
    : mBounds(bounds),
      mStyle(style),
      mText(DecodeUtf8(text)),
      mMaxLength(std::max(0, maxLength)),
      mNumericOnly(numericOnly) {
  if (mText.size() > static_cast<size_t>(mMaxLength)) mText.resize(static_cast<size_t>(mMaxLength));
  // Everything starts selected, so the first typed character replaces the old text.
  mAnchor = 0;
  mCaret = mText.size();
}

std::string TextEntry::Text() const { return EncodeUtf8(mText); }

void TextEntry::MoveCaret(size_t to, bool extend) {
  mCaret = std::min(to, mText.size());
  if (!extend) mAnchor = mCaret;
}

void TextEntry::EraseSelection() {
  const size_t from = std::min(mCaret, mAnchor), to = std::max(mCaret, mAnchor);
  mText.erase(from, to - from);
  mCaret = mAnchor = from;
}

void TextEntry::Insert(std::u32string_view typed) {
  std::u32string accepted;
  for (char32_t c : typed)
    if (c >= 0x20 && c != 0x7F && (!mNumericOnly || IsNumberCharacter(c))) accepted.push_back(c);
  // Input with no acceptable character leaves the selection intact.
  if (accepted.empty()) return;
  EraseSelection();
  // Measured after the selection is erased, so that its space can be reused. With a limit of 5,
  // typing "abcd" over "ell" in "hello" leaves "ho" and room for 3, giving "habco".
  const size_t room = static_cast<size_t>(mMaxLength) > mText.size() ? mMaxLength - mText.size() : 0;
  accepted.resize(std::min(accepted.size(), room));
  mText.insert(mCaret, accepted);
  mCaret += accepted.size();
  mAnchor = mCaret;
}

TextEntry::Outcome TextEntry::OnKey(const IKeyPress& key) {
  switch (key.key) {
    case EKey::Return:
      return Outcome::Commit;
    case EKey::Escape:
      return Outcome::Cancel;
    case EKey::Backspace:
      // Selects the character before the caret so that EraseSelection removes it; at the start the
      // selection stays empty and nothing happens. Delete does the same forwards.
      if (!HasSelection() && mCaret > 0) mAnchor = mCaret - 1;
      EraseSelection();
      break;
    case EKey::Delete:
      if (!HasSelection() && mCaret < mText.size()) mAnchor = mCaret + 1;
      EraseSelection();
      break;
    case EKey::Left:
      // Without Shift, an arrow collapses a selection to its near end instead of moving one
      // character on.
      if (HasSelection() && !key.S)
        MoveCaret(std::min(mCaret, mAnchor), false);
      else
        MoveCaret(mCaret > 0 ? mCaret - 1 : 0, key.S);
      break;
    case EKey::Right:
      if (HasSelection() && !key.S)
        MoveCaret(std::max(mCaret, mAnchor), false);
      else
        MoveCaret(mCaret + 1, key.S);
      break;
    case EKey::Home:
    case EKey::Up:
      MoveCaret(0, key.S);
      break;
    case EKey::End:
    case EKey::Down:
      MoveCaret(mText.size(), key.S);
      break;
    case EKey::None:
      if (!key.C) Insert(DecodeUtf8(key.utf8.c_str())); // typed text ends at a zero byte, as a C string does
      break;
    case EKey::Tab:
      break;
  }
  return Outcome::Editing;
}

float TextEntry::PrefixWidth(IGraphics& g, size_t codePoints) const {
  // Measures the whole prefix as one string rather than summing characters, so kerning is counted
  // where the text engine applies it.
  IRECT ignored;
  const std::string prefix = EncodeUtf8(std::u32string_view(mText).substr(0, codePoints));
  return g.MeasureText(mStyle.WithAlign(EAlign::Near), prefix.c_str(), ignored);
}

float TextEntry::TextStart(IGraphics& g) const {
  const float width = PrefixWidth(g, mText.size());
  switch (mStyle.mAlign) {
    case EAlign::Near:
      return mBounds.L + kPadding;
    case EAlign::Far:
      // Text wider than the entry starts left of its bounds here, as it does when centred.
      return mBounds.R - kPadding - width;
    case EAlign::Center:
      break;
  }
  return mBounds.MW() - 0.5f * width;
}

void TextEntry::OnMouseDown(IGraphics& g, float x, const IMouseMod& mod) {
  const float start = TextStart(g);
  size_t best = 0;
  float bestDistance = std::abs(x - start);
  for (size_t i = 1; i <= mText.size(); ++i) {
    const float distance = std::abs(x - (start + PrefixWidth(g, i)));
    // The strict comparison gives a tie to the earlier position.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  MoveCaret(best, mod.S);
}

void TextEntry::Draw(IGraphics& g) const {
  g.FillRect(mStyle.mTextEntryBGColor, mBounds);
  const float start = TextStart(g);
  // TextStart already accounts for the alignment, so the text is drawn Near from that point;
  // aligning it again would move it away from the caret.
  const IText style = mStyle.WithAlign(EAlign::Near).WithFGColor(mStyle.mTextEntryFGColor);
  const IRECT line(start, mBounds.T, mBounds.R + mBounds.W(), mBounds.B);
  if (HasSelection()) {
    const float a = start + PrefixWidth(g, std::min(mCaret, mAnchor));
    const float b = start + PrefixWidth(g, std::max(mCaret, mAnchor));
    g.FillRect(IColor(255, 160, 196, 255), IRECT(a, mBounds.T + 1.f, b, mBounds.B - 1.f));
  }
  g.DrawText(style, EncodeUtf8(mText).c_str(), line);
  const float caretX = start + PrefixWidth(g, mCaret);
  g.DrawLine(mStyle.mTextEntryFGColor, caretX, mBounds.T + 2.f, caretX, mBounds.B - 2.f);
}

} // namespace iplug::igraphics
