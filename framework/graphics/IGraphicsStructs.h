// Value types of the drawing API: rectangles, colours, blends, text styles, mouse modifiers, keys.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace iplug::igraphics {

inline constexpr int kNoParameter = -1;
inline constexpr int kNoValIdx = -1;
inline constexpr int kNoTag = -1;

// A rectangle in the editor's logical pixels. The all-zero rectangle means "none".
struct IRECT {
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }
  bool Empty() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }
  bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  bool Contains(const IRECT& r) const { return !Empty() && r.L >= L && r.R <= R && r.T >= T && r.B <= B; }
  bool Intersects(const IRECT& r) const { return L < r.R && r.L < R && T < r.B && r.T < B; }
  IRECT Intersect(const IRECT& r) const {
    if (!Intersects(r)) return {};
    return {std::max(L, r.L), std::max(T, r.T), std::min(R, r.R), std::min(B, r.B)};
  }
  IRECT Union(const IRECT& r) const {
    if (Empty()) return r;
    if (r.Empty()) return *this;
    return {std::min(L, r.L), std::min(T, r.T), std::max(R, r.R), std::max(B, r.B)};
  }
  IRECT GetPadded(float d) const { return {L - d, T - d, R + d, B + d}; }
  IRECT GetScaledAboutCentre(float f) const {
    const float hw = 0.5f * W() * f, hh = 0.5f * H() * f;
    return {MW() - hw, MH() - hh, MW() + hw, MH() + hh};
  }
  IRECT GetCentredInside(float w, float h) const {
    return {MW() - 0.5f * w, MH() - 0.5f * h, MW() + 0.5f * w, MH() + 0.5f * h};
  }
  IRECT GetFromRight(float w) const { return {R - w, T, R, B}; }
  IRECT GetFromLeft(float w) const { return {L, T, L + w, B}; }
  IRECT GetFromTop(float h) const { return {L, T, R, T + h}; }
  IRECT GetFromBottom(float h) const { return {L, B - h, R, B}; }
  // Scaled by f and rounded outwards to whole pixels of that scale.
  IRECT GetPixelAligned(float f) const {
    return {std::floor(L * f) / f, std::floor(T * f) / f, std::ceil(R * f) / f, std::ceil(B * f) / f};
  }
  bool operator==(const IRECT&) const = default;
};

// A colour, alpha first, each component 0..255, not premultiplied.
struct IColor {
  int A = 255, R = 0, G = 0, B = 0;

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor&) const = default;
};

inline const IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline const IColor COLOR_BLACK(255, 0, 0, 0);
inline const IColor COLOR_WHITE(255, 255, 255, 255);
inline const IColor COLOR_LIGHT_GRAY(255, 200, 200, 200);

enum class EBlend { Default };

// How strongly a drawing call paints: the weight multiplies every alpha it paints.
struct IBlend {
  EBlend method = EBlend::Default;
  float weight = 1.f;

  IBlend() = default;
  explicit IBlend(EBlend m, float w = 1.f) : method(m), weight(std::isnan(w) ? 0.f : std::clamp(w, 0.f, 1.f)) {}
};

inline float BlendWeight(const IBlend* blend) { return blend ? blend->weight : 1.f; }

// A fill; only solid colours are needed.
struct IPattern {
  IColor color;

  IPattern(const IColor& c) : color(c) {} // NOLINT: a colour is a pattern
};

enum class EAlign { Near, Center, Far };
enum class EVAlign { Top, Middle, Bottom };
enum class EWinding { CW, CCW };
enum class EFillRule { Winding, EvenOdd };
enum class ELineCap { Butt, Round, Square };
enum class ELineJoin { Miter, Round, Bevel };

struct IFillOptions {
  EFillRule mFillRule = EFillRule::Winding;
};

struct IStrokeOptions {
  ELineJoin mJoinOption = ELineJoin::Miter;
  ELineCap mCapOption = ELineCap::Butt;
  float mMiterLimit = 10.f;
};

// A text style. Size is the ascender-to-descender height in logical pixels, not the em size.
struct IText {
  float mSize = 14.f;
  IColor mFGColor = COLOR_BLACK;
  std::string mFont = "Roboto-Regular";
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;
  float mAngle = 0.f;
  IColor mTextEntryBGColor = COLOR_WHITE;
  IColor mTextEntryFGColor = COLOR_BLACK;

  IText() = default;
  IText(float size, const IColor& color = COLOR_BLACK, const char* font = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& entryBG = COLOR_WHITE,
        const IColor& entryFG = COLOR_BLACK)
      : mSize(size),
        mFGColor(color),
        mFont(font ? font : "Roboto-Regular"),
        mAlign(align),
        mVAlign(valign),
        mAngle(angle),
        mTextEntryBGColor(entryBG),
        mTextEntryFGColor(entryFG) {}

  IText WithFGColor(const IColor& c) const {
    IText t = *this;
    t.mFGColor = c;
    return t;
  }
  IText WithSize(float s) const {
    IText t = *this;
    t.mSize = s;
    return t;
  }
  IText WithFont(const char* f) const {
    IText t = *this;
    t.mFont = f;
    return t;
  }
  IText WithAlign(EAlign a) const {
    IText t = *this;
    t.mAlign = a;
    return t;
  }
  IText WithVAlign(EVAlign a) const {
    IText t = *this;
    t.mVAlign = a;
    return t;
  }
  IText WithTEColors(const IColor& bg, const IColor& fg) const {
    IText t = *this;
    t.mTextEntryBGColor = bg;
    t.mTextEntryFGColor = fg;
    return t;
  }
};

inline const IText DEFAULT_TEXT{};

// Buttons and modifier keys of a mouse event. A middle press has neither L nor R.
struct IMouseMod {
  bool L = false, R = false, S = false, C = false, A = false;
};

enum class ECursor {
  ARROW = 0,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP
};

// A key press as the text entry, popup menus and message boxes see it: either an editing key or text.
enum class EKey { None, Backspace, Delete, Left, Right, Up, Down, Home, End, Return, Escape, Tab };

struct IKeyPress {
  EKey key = EKey::None;
  std::string utf8; // the typed text when key is None
  bool S = false, C = false, A = false;
};

enum EMsgBoxType { kMB_OK = 0, kMB_OKCANCEL = 1, kMB_YESNOCANCEL = 3, kMB_YESNO = 4, kMB_RETRYCANCEL = 5 };
enum EMsgBoxResult { kNoResult = 0, kOK, kCANCEL, kABORT, kRETRY, kIGNORE, kYES, kNO };

} // namespace iplug::igraphics
