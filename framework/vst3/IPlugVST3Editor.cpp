// The plug-in as the editor's delegate: parameter facts and edits in the graphics layer's terms.
#include "IPlugVST3.h"

#include "EditorView.h"

#include <algorithm>

namespace iplug {

double IPlugVST3::GetParamNormalized(int paramIdx) const { return GetParam(paramIdx)->GetNormalized(); }

double IPlugVST3::GetParamDefaultNormalized(int paramIdx) const { return GetParam(paramIdx)->GetDefault(true); }

double IPlugVST3::ParamToNormalized(int paramIdx, double value) const {
  return GetParam(paramIdx)->ToNormalized(value);
}

double IPlugVST3::ParamFromNormalized(int paramIdx, double normalized) const {
  return GetParam(paramIdx)->FromNormalized(normalized);
}

bool IPlugVST3::ParamIsStepped(int paramIdx) const { return GetParam(paramIdx)->GetStepped(); }

double IPlugVST3::ParamStep(int paramIdx) const { return GetParam(paramIdx)->GetStep(); }

// An enum always counts as listed, while a bool counts only when it has display texts. A bool with
// none answers false here, and so does any other type, whether or not it carries texts.
bool IPlugVST3::ParamIsListed(int paramIdx) const {
  const IParam& param = *GetParam(paramIdx);
  return param.Type() == IParam::kTypeEnum || (param.Type() == IParam::kTypeBool && param.NDisplayTexts() > 0);
}

std::vector<std::pair<double, std::string>> IPlugVST3::ParamDisplayTexts(int paramIdx) const {
  const IParam& param = *GetParam(paramIdx);
  std::vector<std::pair<double, std::string>> texts;
  for (int i = 0; i < param.NDisplayTexts(); ++i) {
    double value = 0.0;
    const char* text = param.GetDisplayTextAtIdx(i, &value);
    // Pairs keep the parameter's own index order. A null text becomes an empty string, because
    // building a std::string from null is undefined.
    texts.emplace_back(value, text ? text : "");
  }
  return texts;
}

std::string IPlugVST3::ParamName(int paramIdx) const { return GetParam(paramIdx)->GetName(); }

std::string IPlugVST3::ParamDisplay(int paramIdx) const {
  std::string text;
  GetParam(paramIdx)->GetDisplay(text);
  return text;
}

std::string IPlugVST3::ParamLabel(int paramIdx) const { return GetParam(paramIdx)->GetLabel(); }

bool IPlugVST3::ParamStringToValue(int paramIdx, const char* text, double& value) const {
  return GetParam(paramIdx)->StringToValue(text, value);
}

// Naming the base class picks its version directly; an unqualified call would re-enter this method
// without end.
void IPlugVST3::SendParameterValueFromUI(int idx, double normalized) {
  IPlugAPIBase::SendParameterValueFromUI(idx, normalized);
}

void IPlugVST3::SendParameterValueFromDelegate(int idx, double value, bool normalized) {
  IGEditorDelegate::SendParameterValueFromDelegate(idx, value, normalized);
}

bool IPlugVST3::ConstrainEditorResize(int& width, int& height) const {
  const Config& config = GetConfig();
  // A maximum of zero or less means no limits are set, so the size is accepted untouched.
  // Returning here also keeps such a maximum out of std::clamp, which needs its low bound no
  // greater than its high one.
  if (config.plugMaxWidth <= 0 || config.plugMaxHeight <= 0) return true;
  // Judged before clamping, since the next statements overwrite both arguments. With a width range
  // of 400 to 800, a request for 1000 comes back as 800 and the answer is false.
  const bool inside = width >= config.plugMinWidth && width <= config.plugMaxWidth && height >= config.plugMinHeight &&
                      height <= config.plugMaxHeight;
  width = std::clamp(width, config.plugMinWidth, config.plugMaxWidth);
  height = std::clamp(height, config.plugMinHeight, config.plugMaxHeight);
  return inside;
}

bool IPlugVST3::ResizeHostView(int physWidth, int physHeight) {
  return mView && mView->RequestResize(physWidth, physHeight);
}

// Only the view currently held is forgotten, so a late notice from an earlier view cannot detach
// the one that replaced it.
void IPlugVST3::EditorViewGone(vst3::EditorView* view) {
  if (mView == view) mView = nullptr;
}

} // namespace iplug
