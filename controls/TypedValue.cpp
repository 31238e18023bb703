// Reading typed numbers and applying them to parameters.
#include "TypedValue.h"

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IParam.h"

#include <cstddef>

namespace pelloquine::controls::typed_value {

namespace {

// Byte classes by explicit comparison: bytes of 0x80 and above (UTF-8 sequences) are never
// digits or blanks, whatever the process locale says.
bool IsBlank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// U+2212, the minus sign the editor draws.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

} // namespace

std::optional<double> ParseTypedValue(std::string_view text, double min, double max, bool allowKiloSuffix) {
  size_t pos = 0;
  auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  auto skipBlanks = [&] {
    while (pos < text.size() && IsBlank(at(pos))) ++pos;
  };

  skipBlanks();
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  } else if (text.substr(pos, kMinusSign.size()) == kMinusSign) {
    negative = true;
    pos += kMinusSign.size();
  }
  skipBlanks();

  double value = 0.0;
  bool sawDigit = false;
  while (pos < text.size() && IsDigit(at(pos))) {
    value = value * 10.0 + (at(pos) - '0');
    sawDigit = true;
    ++pos;
  }
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    ++pos;
    double factor = 0.1;
    while (pos < text.size() && IsDigit(at(pos))) {
      value += (at(pos) - '0') * factor;
      factor *= 0.1;
      sawDigit = true;
      ++pos;
    }
  }
  if (!sawDigit) return std::nullopt;

  skipBlanks();
  if (allowKiloSuffix && pos < text.size() && (text[pos] == 'k' || text[pos] == 'K')) value *= 1000.0;
  if (negative) value = -value;
  if (value > max) return max;
  if (value < min) return min;
  return value;
}

bool ApplyTypedValue(iplug::igraphics::IControl* control, int paramIdx, const char* text, bool allowKiloSuffix) {
  iplug::igraphics::IGEditorDelegate* delegate = control ? control->GetDelegate() : nullptr;
  if (!delegate || !text || paramIdx < 0 || paramIdx >= delegate->NParams()) return false;
  const iplug::IParam* param = delegate->GetParam(paramIdx);
  if (!param) return false;
  const std::optional<double> value = ParseTypedValue(text, param->GetMin(), param->GetMax(), allowKiloSuffix);
  if (!value) return false;

  delegate->BeginInformHostOfParamChangeFromUI(paramIdx);
  delegate->SendParameterValueFromUI(paramIdx, delegate->ParamToNormalized(paramIdx, *value));
  delegate->EndInformHostOfParamChangeFromUI(paramIdx);

  // Shown as the parameter holds it, after its own stepping, without waiting for the host.
  const double normalized = delegate->GetParamNormalized(paramIdx);
  if (iplug::igraphics::IGraphics* ui = control->GetUI())
    ui->ForControlWithParam(paramIdx, SetValueOnBoundControl(paramIdx, normalized));
  return true;
}

void SetValueOnBoundControl::operator()(iplug::igraphics::IControl* control) const {
  // Every value of the control that shows this parameter, not only the first.
  for (int valIdx = 0; valIdx < control->NVals(); ++valIdx)
    if (control->GetParamIdx(valIdx) == mParamIdx) control->SetValue(mNormalized, valIdx);
  control->SetDirty(false);
}

} // namespace pelloquine::controls::typed_value
