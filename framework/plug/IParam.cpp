// Parameter declaration, shapes, constraint and display rules.
#include "IParam.h"

#include "NumberFormat.h"
#include "Unicode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace iplug {

namespace {

// Decimals shown for a continuous parameter: the smallest k (at most 6) making step × 10^k whole.
int PrecisionFromStep(double step) {
  double scaled = std::fabs(step);
  for (int k = 0; k < 6; ++k) {
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, scaled)) return k;
    scaled *= 10.0;
  }
  return 6;
}

// "-0.0" and "-0" become "0.0" and "0": a value that rounds to zero carries no sign.
void DropSignOfZero(std::string& text) {
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
}

} // namespace

// Shared by the three public Init methods. It clears the display texts and the display function,
// so callers set theirs after it returns. Range, step and flags must be stored before Constrain is
// used on the default.
void IParam::Init(EParamType type, const char* name, double defaultVal, double min, double max, double step,
                  const char* label, int flags, const char* group, const Shape& shape) {
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = std::min(min, max);
  mMax = std::max(min, max);
  mStep = step;
  mFlags = flags;
  mShape = shape;
  // The logarithm needs a positive start, so a minimum of zero or less is replaced by 1e-8 for the
  // exponential shape only; mMin itself keeps its value.
  const double shapeMin = mMin <= 0.0 ? 1e-8 : mMin;
  mShapeAdd = std::log(shapeMin);
  mShapeMul = std::log(mMax / shapeMin);
  mDisplayPrecision = GetStepped() ? 0 : PrecisionFromStep(step);
  mDisplayTexts.clear();
  mDisplayFunc = nullptr;
  mDefault = mMin; // Constrain below falls back to it for a NaN default
  mDefault = Constrain(defaultVal);
  SetToDefault();
}

void IParam::InitBool(const char* name, bool defaultVal, const char* label, int flags, const char* group,
                      const char* offText, const char* onText) {
  Init(kTypeBool, name, defaultVal ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, flags | kFlagStepped, group, ShapeLinear());
  SetDisplayText(0.0, offText);
  SetDisplayText(1.0, onText);
}

void IParam::InitEnum(const char* name, int defaultVal, int nEnums, const char* label, int flags, const char* group) {
  // Values run from 0 to nEnums - 1, so four entries give 0..3. A count of zero or less gives the
  // single value 0.
  Init(kTypeEnum, name, defaultVal, 0.0, std::max(0, nEnums - 1), 1.0, label, flags | kFlagStepped, group,
       ShapeLinear());
}

void IParam::InitDouble(const char* name, double defaultVal, double min, double max, double step, const char* label,
                        int flags, const char* group, const Shape& shape, EParamUnit unit, DisplayFunc displayFunc) {
  Init(kTypeDouble, name, defaultVal, min, max, step, label, flags, group, shape);
  mUnit = unit;
  mDisplayFunc = std::move(displayFunc);
}

void IParam::SetDisplayText(double value, const char* text) {
  mDisplayTexts.emplace_back(value, CutUtf8(text ? text : "", kMaxDisplayTextBytes));
}

const char* IParam::GetDisplayTextAtIdx(int idx, double* value) const {
  if (idx < 0 || idx >= NDisplayTexts()) return nullptr;
  if (value) *value = mDisplayTexts[idx].first;
  return mDisplayTexts[idx].second.c_str();
}

double IParam::Constrain(double value) const {
  if (std::isnan(value)) return mDefault;
  if (GetStepped() && mStep > 0.0) value = std::round(value / mStep) * mStep;
  return std::clamp(value, mMin, mMax);
}

double IParam::PlainFromShape(double normalized) const {
  switch (mShape.kind) {
    case Shape::Kind::PowCurve:
      return mMin + (mMax - mMin) * std::pow(normalized, mShape.exponent);
    case Shape::Kind::Exp:
      return std::exp(mShapeAdd + normalized * mShapeMul);
    case Shape::Kind::Linear:
      break;
  }
  return mMin + normalized * (mMax - mMin);
}

double IParam::NormalizedFromShape(double value) const {
  switch (mShape.kind) {
    case Shape::Kind::PowCurve:
      return std::pow((value - mMin) / (mMax - mMin), 1.0 / mShape.exponent);
    case Shape::Kind::Exp:
      return (std::log(value) - mShapeAdd) / mShapeMul;
    case Shape::Kind::Linear:
      break;
  }
  return (value - mMin) / (mMax - mMin);
}

double IParam::ToNormalized(double value) const {
  value = Constrain(value);
  if (value <= mMin) return 0.0;
  if (value >= mMax) return 1.0;
  return std::clamp(NormalizedFromShape(value), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const {
  if (std::isnan(normalized)) return mDefault;
  if (normalized <= 0.0) return mMin;
  if (normalized >= 1.0) return mMax;
  return Constrain(PlainFromShape(normalized));
}

const std::string* IParam::FindDisplayText(double value) const {
  for (const auto& [textValue, text] : mDisplayTexts)
    if (textValue == value) return &text;
  return nullptr;
}

void IParam::GetDisplay(double value, bool normalized, std::string& out, bool withDisplayText) const {
  if (normalized) value = FromNormalized(value);
  if (mDisplayFunc) {
    out.clear();
    mDisplayFunc(value, out);
    TruncateUtf8(out, kMaxDisplayTextBytes);
    return;
  }
  if (withDisplayText) {
    if (const std::string* text = FindDisplayText(value)) {
      out = *text;
      return;
    }
  }
  // Halves go away from zero for whole numbers, as the decimals' rounding does for exact ties.
  out = mDisplayPrecision == 0 ? FormatFixed(std::round(value), 0) : FormatFixed(value, mDisplayPrecision);
  DropSignOfZero(out);
  if (out.size() > kMaxDisplayTextBytes) out.resize(kMaxDisplayTextBytes);
}

const char* IParam::GetLabel() const { return FindDisplayText(Value()) ? "" : mLabel.c_str(); }

void IParam::GetDisplayWithLabel(std::string& out) const {
  GetDisplay(out);
  const char* label = GetLabel();
  if (*label) {
    out += ' ';
    out += label;
  }
}

bool IParam::StringToValue(const char* text, double& value) const {
  if (!text) return false;
  for (const auto& [textValue, displayText] : mDisplayTexts) {
    if (displayText == text) {
      value = textValue;
      return true;
    }
  }
  if (mType == kTypeBool || mType == kTypeEnum) return false;
  const auto number = ParseLeadingNumber(text);
  if (!number) return false;
  value = Constrain(*number);
  return true;
}

} // namespace iplug
