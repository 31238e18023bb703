// Typing a parameter value instead of dragging: reading a number out of free text, and applying it
// to a parameter as one complete host edit. UI thread only.
#pragma once

#include "IControl.h"

#include <optional>
#include <string_view>

namespace pelloquine::controls::typed_value {

// The number people type, such as "-12,5 dB", "+3" or " 250ms", limited to [min, max]: blanks, a
// sign ('+', '-' or U+2212), digits with '.' or ',' as the separator, and with allowKiloSuffix a
// trailing 'k' or 'K' for thousands. Whatever follows the number is ignored; no digit gives nothing.
std::optional<double> ParseTypedValue(std::string_view text, double min, double max, bool allowKiloSuffix);

// Parses `text` for the parameter and, when it holds a number, sets the parameter through the
// control's delegate as one begin/perform/end and shows the value the parameter took on every
// control bound to it. False, with nothing changed, for no number, no text or no such parameter.
bool ApplyTypedValue(iplug::igraphics::IControl* control, int paramIdx, const char* text, bool allowKiloSuffix);

// For IGraphics::ForControlWithParam: shows a normalized value on a control bound to the parameter,
// redrawing it without sending anything.
class SetValueOnBoundControl {
public:
  SetValueOnBoundControl(int paramIdx, double normalized) : mParamIdx(paramIdx), mNormalized(normalized) {}
  void operator()(iplug::igraphics::IControl* control) const;

private:
  int mParamIdx;
  double mNormalized;
};

} // namespace pelloquine::controls::typed_value
