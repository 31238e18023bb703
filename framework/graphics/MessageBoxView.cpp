// Message box layout, keys and drawing.
#include "MessageBoxView.h"

#include "IGraphics.h"

#include <algorithm>

namespace iplug::igraphics {

namespace {

// Lays out a modal box once, at construction, and afterwards only moves the focus, records an
// answer and paints. The constructor picks the buttons from the type, then Layout wraps the text,
// cuts it to the screen's height and fixes the rectangles that Draw and OnMouseDown share. A
// choice by key or press goes to Answer, which just stores the result, so the code holding the box
// has to poll for it.
constexpr float kMaxBoxWidth = 420.f;
constexpr float kMargin = 16.f;
constexpr float kLineHeight = 18.f;
constexpr float kCaptionHeight = 26.f;
constexpr float kButtonWidth = 80.f;
constexpr float kButtonHeight = 26.f;
constexpr float kButtonGap = 8.f;
const IColor kShade(110, 0, 0, 0);
const IColor kBoxBackground(255, 245, 245, 245);
const IColor kBoxFrame(255, 90, 90, 90);
const IColor kBoxText(255, 20, 20, 20);
const IColor kButtonBackground(255, 225, 225, 225);
const IColor kButtonFocus(255, 60, 120, 215);

IText BodyStyle() { return IText(14.f, kBoxText, "Roboto-Regular", EAlign::Near, EVAlign::Middle); }

// Greedy word wrap to `width`; a word longer than the width gets a line of its own.
std::vector<std::string> WrapText(IGraphics& g, const std::string& text, float width) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets an empty text, or one ending in a newline, still yield a final empty line;
  // "a\n\nb" gives three lines. Without a further newline, end is the text's size and start steps
  // past it, which ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = text.substr(start, end - start);
    std::string line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      const size_t space = std::min(paragraph.find(' ', pos), paragraph.size());
      const std::string word = paragraph.substr(pos, space - pos);
      const std::string candidate = line.empty() ? word : line + " " + word;
      IRECT ignored;
      // The test for an empty line accepts the first word unmeasured, so an overlong word cannot
      // push an empty line ahead of itself.
      if (!line.empty() && g.MeasureText(BodyStyle(), candidate.c_str(), ignored) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      pos = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

} // namespace

MessageBoxView::MessageBoxView(IGraphics& g, std::string text, std::string caption, EMsgBoxType type)
    : mText(std::move(text)), mCaption(std::move(caption)), mType(type), mScreen(g.GetBounds()) {
  switch (mType) {
    case kMB_OK:
      mButtons = {{"OK", kOK, {}}};
      break;
    case kMB_OKCANCEL:
      mButtons = {{"OK", kOK, {}}, {"Cancel", kCANCEL, {}}};
      break;
    case kMB_YESNOCANCEL:
      mButtons = {{"Yes", kYES, {}}, {"No", kNO, {}}, {"Cancel", kCANCEL, {}}};
      break;
    case kMB_YESNO:
      mButtons = {{"Yes", kYES, {}}, {"No", kNO, {}}};
      break;
    case kMB_RETRYCANCEL:
      mButtons = {{"Retry", kRETRY, {}}, {"Cancel", kCANCEL, {}}};
      break;
  }
  // Has to follow the switch, since it assigns a rectangle to each button already in the list.
  Layout(g);
}

EMsgBoxResult MessageBoxView::CancelResult() const {
  switch (mType) {
    case kMB_OK:
      return kOK;
    case kMB_YESNO:
      // This box has no Cancel button, so No stands in for it.
      return kNO;
    default:
      return kCANCEL;
  }
}

void MessageBoxView::Layout(IGraphics& g) {
  const float boxWidth = std::min(kMaxBoxWidth, mScreen.W() - 2.f * kMargin);
  mLines = WrapText(g, mText, boxWidth - 2.f * kMargin);
  // Four margins are subtracted although the box uses three, which keeps at least one margin of
  // screen free. On a screen 400 high, (400 - 26 - 26 - 64) / 18 gives 15 whole lines; further
  // lines are dropped.
  const float maxLines = std::max(1.f, (mScreen.H() - kCaptionHeight - kButtonHeight - 4.f * kMargin) / kLineHeight);
  if (mLines.size() > static_cast<size_t>(maxLines)) mLines.resize(static_cast<size_t>(maxLines));
  const float boxHeight = kCaptionHeight + mLines.size() * kLineHeight + kButtonHeight + 3.f * kMargin;
  mBox = mScreen.GetCentredInside(boxWidth, boxHeight);
  float right = mBox.R - kMargin;
  // Places the buttons from the last to the first, so the row ends at the right margin. With the
  // box's right edge at 510, the last button spans 414 to 494 and the one before it 326 to 406.
  for (size_t i = mButtons.size(); i-- > 0;) {
    mButtons[i].rect = IRECT(right - kButtonWidth, mBox.B - kMargin - kButtonHeight, right, mBox.B - kMargin);
    right -= kButtonWidth + kButtonGap;
  }
}

void MessageBoxView::OnKey(const IKeyPress& key) {
  switch (key.key) {
    case EKey::Return:
      Answer(mButtons[mFocused].result);
      break;
    case EKey::Escape:
      Answer(CancelResult());
      break;
    case EKey::Left:
      // mFocused is unsigned, so stepping below 0 would wrap to a huge index. Left and Right stop
      // at the ends, while Tab cycles.
      mFocused = mFocused > 0 ? mFocused - 1 : 0;
      break;
    case EKey::Right:
      mFocused = std::min(mFocused + 1, mButtons.size() - 1);
      break;
    case EKey::Tab:
      mFocused = (mFocused + 1) % mButtons.size();
      break;
    default:
      break;
  }
}

void MessageBoxView::OnMouseDown(float x, float y) {
  for (const Button& button : mButtons)
    if (button.rect.Contains(x, y)) Answer(button.result);
}

void MessageBoxView::Draw(IGraphics& g) const {
  g.FillRect(kShade, mScreen);
  g.FillRect(kBoxBackground, mBox);
  g.DrawRect(kBoxFrame, mBox);
  const IRECT captionRect(mBox.L + kMargin, mBox.T + kMargin * 0.5f, mBox.R - kMargin,
                          mBox.T + kMargin * 0.5f + kCaptionHeight);
  g.DrawText(BodyStyle().WithSize(16.f), mCaption.c_str(), captionRect);
  // The text starts 42 below the box's top, and Layout's height leaves 16 between the last line
  // and the buttons.
  float top = captionRect.B + 0.5f * kMargin;
  for (const std::string& line : mLines) {
    g.DrawText(BodyStyle(), line.c_str(), IRECT(mBox.L + kMargin, top, mBox.R - kMargin, top + kLineHeight));
    top += kLineHeight;
  }
  for (size_t i = 0; i < mButtons.size(); ++i) {
    const Button& button = mButtons[i];
    g.FillRoundRect(kButtonBackground, button.rect, 4.f);
    g.DrawRoundRect(i == mFocused ? kButtonFocus : kBoxFrame, button.rect, 4.f, nullptr, i == mFocused ? 2.f : 1.f);
    g.DrawText(BodyStyle().WithAlign(EAlign::Center), button.label, button.rect);
  }
}

} // namespace iplug::igraphics
