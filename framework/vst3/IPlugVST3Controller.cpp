// The edit-controller side of the single-component effect: parameter descriptions, texts and values.
#include "IPlugVST3.h"

#include "EditorView.h"

#include "Unicode.h"

#include <cmath>
#include <cstring>
#include <string>

namespace iplug {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Describes the parameters to the host and converts between normalised values, plain values and
// text. Plug-in parameters use their index as host id, while bypass has its own id and is handled
// ahead of the lookup in ParamForId. Calls that write values go on to the shared parameter and
// bypass state, so no second copy is kept here. The component handler and the single editor view
// are also set up here.
constexpr const char* kBypassName = "Bypass";
constexpr const char* kBypassTexts[2] = {"off", "on"};
constexpr size_t kMaxHostTextUnits = 128; // 127 code units and the terminator

} // namespace

const IParam* IPlugVST3::ParamForId(ParamID id) const {
  // ParamID is unsigned, so one comparison covers the whole range. With 10 parameters, ids 0 to 9
  // are found, while 10 and the bypass id give null. Callers must test for bypass first.
  return id < static_cast<ParamID>(NParams()) ? GetParam(static_cast<int>(id)) : nullptr;
}

tresult IPlugVST3::SetControllerState(IBStream*) {
  return kResultOk; // everything lives in the component state
}

// Writes nothing to the stream and still reports success.
tresult IPlugVST3::GetControllerState(IBStream*) { return kResultOk; }

tresult PLUGIN_API IPlugVST3::setComponentState(IBStream*) {
  return kResultOk; // the same bytes already reached setState on this very object
}

// The extra one is bypass, listed after the plug-in's own parameters.
int32 PLUGIN_API IPlugVST3::getParameterCount() { return NParams() + 1; }

tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
  try {
    UiCall call(*this);
    // An index equal to NParams() is valid and means bypass: with 10 parameters, index 10 is
    // bypass and 11 is refused.
    if (paramIndex < 0 || paramIndex > NParams()) return kInvalidArgument;
    info = {};
    info.unitId = kRootUnitId;
    if (paramIndex == NParams()) {
      info.id = kBypassParamId;
      CopyUtf8ToUtf16(kBypassName, info.title, kMaxHostTextUnits);
      CopyUtf8ToUtf16(kBypassName, info.shortTitle, kMaxHostTextUnits);
      info.stepCount = 1;
      info.defaultNormalizedValue = 0.0;
      info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass | ParameterInfo::kIsList;
      return kResultOk;
    }
    const IParam& param = *GetParam(paramIndex);
    info.id = static_cast<ParamID>(paramIndex);
    CopyUtf8ToUtf16(param.GetName(), info.title, kMaxHostTextUnits);
    CopyUtf8ToUtf16(param.GetName(), info.shortTitle, kMaxHostTextUnits);
    // The declared unit, whatever text the current or default value shows.
    CopyUtf8ToUtf16(param.GetDeclaredLabel(), info.units, kMaxHostTextUnits);
    // A step count is the number of intervals, not values, and 0 tells the host the parameter is
    // continuous. Rounding matters because the division can land just below a whole number: 0.3 /
    // 0.1 gives 2.9999999999999996, which truncation would turn into 2 steps instead of 3.
    info.stepCount = param.GetStepped() ? static_cast<int32>(std::lround(param.GetRange() / param.GetStep())) : 0;
    info.defaultNormalizedValue = param.GetDefault(true);
    info.flags = ParameterInfo::kCanAutomate;
    if (param.Type() == IParam::kTypeEnum) info.flags |= ParameterInfo::kIsList;
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
  try {
    UiCall call(*this);
    if (!string) return kInvalidArgument;
    std::string text;
    if (id == kBypassParamId) {
      // Exactly 0.5 counts as off, the same threshold as in the other bypass conversions here.
      text = kBypassTexts[valueNormalized > 0.5 ? 1 : 0];
    } else if (const IParam* param = ParamForId(id)) {
      // Formats the value passed in, not the parameter's current one, so the host can ask for text
      // at any position.
      param->GetDisplay(valueNormalized, true, text);
    } else {
      return kInvalidArgument;
    }
    CopyUtf8ToUtf16(text, string, kMaxHostTextUnits);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
  try {
    UiCall call(*this);
    if (!string) return kInvalidArgument;
    const std::string text = Utf16ToUtf8(string, kMaxHostTextUnits);
    if (id == kBypassParamId) {
      for (int i = 0; i < 2; ++i) {
        // The match is exact, including case: "on" gives 1, while "On" is refused. On failure
        // valueNormalized is left untouched.
        if (text == kBypassTexts[i]) {
          valueNormalized = i;
          return kResultOk;
        }
      }
      return kResultFalse;
    }
    const IParam* param = ParamForId(id);
    if (!param) return kInvalidArgument;
    double value = 0.0;
    // Parsing yields a plain value in the parameter's own range, so it must be normalised before
    // it goes back to the host.
    if (!param->StringToValue(text.c_str(), value)) return kResultFalse;
    valueNormalized = param->ToNormalized(value);
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
  if (id == kBypassParamId) return valueNormalized > 0.5 ? 1.0 : 0.0;
  const IParam* param = ParamForId(id);
  // An unknown id returns the input unchanged, as this signature has no way to report an error.
  return param ? param->FromNormalized(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue) {
  if (id == kBypassParamId) return plainValue > 0.5 ? 1.0 : 0.0;
  const IParam* param = ParamForId(id);
  return param ? param->ToNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id) {
  if (id == kBypassParamId) return GetBypassed() ? 1.0 : 0.0;
  const IParam* param = ParamForId(id);
  return param ? param->GetNormalized() : 0.0;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value) {
  try {
    UiCall call(*this);
    if (id == kBypassParamId) {
      // NaN > 0.5 is false, so without this test a NaN would switch bypass off. It is ignored, yet
      // the call still reports success.
      if (!std::isnan(value)) SetBypassed(value > 0.5);
      return kResultOk;
    }
    if (!ParamForId(id)) return kResultFalse;
    return SetParameterFromController(static_cast<int>(id), value) ? kResultOk : kResultFalse;
  } catch (...) {
    return kInternalError;
  }
}

tresult PLUGIN_API IPlugVST3::setComponentHandler(IComponentHandler* handler) {
  try {
    // Edits parked by timer ticks go out while the old handler is still in place, before the swap
    // below.
    UiCall call(*this);
    if (handler == mComponentHandler) return kResultOk;
    // The new handler is retained before the old one is let go, and each stored handler holds one
    // reference. Null is accepted and leaves the plug-in without a handler.
    if (handler) handler->addRef();
    if (mComponentHandler) mComponentHandler->release();
    mComponentHandler = handler;
    return kResultOk;
  } catch (...) {
    return kInternalError;
  }
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name) {
  try {
    UiCall call(*this);
    // One view at a time, and only the editor.
    if (!GetConfig().plugHasUI || mView || !name || std::strcmp(name, "editor") != 0) return nullptr;
    // The view starts with one reference, which passes to the host with the returned pointer.
    // mView takes none and only marks that a view is open, so further requests get null while it
    // is set.
    mView = new vst3::EditorView(*this);
    return mView;
  } catch (...) {
    return nullptr;
  }
}

} // namespace iplug
