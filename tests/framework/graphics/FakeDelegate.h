// A plug-in stand-in for graphics tests: a few linear parameters and a log of what the host is told.
#pragma once

#include "IGEditorDelegate.h"
#include "IGraphicsHeadless.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace iplug::igraphics::test {

// The test parameters live here as plain values in real units, and FakeDelegate converts them to
// and from the normalized 0 to 1 range that controls work with. The builder functions below fill
// in the common kinds: continuous, stepped and listed. FakeDelegate stores what controls send, and
// logs the begin, perform and end calls that would go to a host, so a test can check both the
// value and the order of the calls.
struct FakeParam {
  std::string name;
  double min = 0.0, max = 1.0, defaultValue = 0.0;
  bool stepped = false;
  double step = 0.01;
  std::string label;
  std::vector<std::pair<double, std::string>> displayTexts; // a listed parameter when not empty
  double value = 0.0;
};

// Leaves value at 0; the FakeDelegate constructor copies defaultValue into it.
inline FakeParam Continuous(const char* name, double min = 0.0, double max = 1.0, double defaultValue = 0.0) {
  FakeParam p;
  p.name = name;
  p.min = min;
  p.max = max;
  p.defaultValue = defaultValue;
  return p;
}

inline FakeParam Stepped(const char* name, double min, double max, double defaultValue) {
  FakeParam p = Continuous(name, min, max, defaultValue);
  p.stepped = true;
  p.step = 1.0;
  return p;
}

// An enumeration whose display texts name the values 0, 1, 2, ...
inline FakeParam Listed(const char* name, std::vector<std::string> texts, double defaultValue) {
  // The maximum is the last index, so three texts give the range 0 to 2 and a normalized 0.5 means
  // the second text. Pass at least two texts, because the conversion to normalized divides by the
  // range.
  FakeParam p = Stepped(name, 0, static_cast<double>(texts.size() - 1), defaultValue);
  for (size_t i = 0; i < texts.size(); ++i) p.displayTexts.emplace_back(static_cast<double>(i), texts[i]);
  return p;
}

class FakeDelegate : public IGEditorDelegate {
public:
  // The base class is built first, with an editor size of 1000 by 456, and mParams only after it.
  explicit FakeDelegate(std::vector<FakeParam> params = {}) : IGEditorDelegate(1000, 456), mParams(std::move(params)) {
    for (auto& p : mParams) p.value = p.defaultValue;
  }

  // A headless editor made through the delegate's own make-graphics callback.
  IGraphicsHeadless& OpenHeadless(int width = 1000, int height = 456, float scale = 1.f) {
    // The sizes are captured by value because the callback stays installed after this call returns
    // and runs again if the editor is reopened.
    mMakeGraphicsFunc = [this, width, height, scale] { return new IGraphicsHeadless(*this, width, height, 60, scale); };
    OpenWindow(nullptr);
    // The cast holds because the callback set just above creates an IGraphicsHeadless.
    return *static_cast<IGraphicsHeadless*>(GetUI());
  }

  int NParams() const override { return static_cast<int>(mParams.size()); }
  const IParam* GetParam(int) const override { return nullptr; } // no parameter objects here
  double GetParamNormalized(int i) const override { return ParamToNormalized(i, P(i).value); }
  double GetParamDefaultNormalized(int i) const override { return ParamToNormalized(i, P(i).defaultValue); }
  double ParamToNormalized(int i, double v) const override {
    const FakeParam& p = P(i);
    // Needs max above min, since their difference is the divisor. Values outside the range give 0
    // or 1.
    return std::clamp((v - p.min) / (p.max - p.min), 0.0, 1.0);
  }
  double ParamFromNormalized(int i, double n) const override {
    const FakeParam& p = P(i);
    double v = p.min + std::clamp(n, 0.0, 1.0) * (p.max - p.min);
    // Snaps to multiples of the step counted from zero, not from min. With range 0 to 4 and step
    // 1, n = 0.3 gives 1.2 and becomes 1. The clamp after it catches a multiple that rounding
    // pushed past an end.
    if (p.stepped) v = std::round(v / p.step) * p.step;
    return std::clamp(v, p.min, p.max);
  }
  bool ParamIsStepped(int i) const override { return P(i).stepped; }
  double ParamStep(int i) const override { return P(i).step; }
  bool ParamIsListed(int i) const override { return !P(i).displayTexts.empty(); }
  std::vector<std::pair<double, std::string>> ParamDisplayTexts(int i) const override { return P(i).displayTexts; }
  std::string ParamName(int i) const override { return P(i).name; }
  std::string ParamDisplay(int i) const override {
    for (const auto& [v, text] : P(i).displayTexts)
      if (v == P(i).value) return text;
    return std::to_string(P(i).value);
  }
  std::string ParamLabel(int i) const override { return P(i).label; }
  bool ParamStringToValue(int i, const char* text, double& value) const override {
    char* end = nullptr;
    // Reads the longest numeric prefix, so "75ms" yields 75. When no number can be read, end stays
    // at text and the call fails, with value already overwritten by 0.
    value = std::strtod(text, &end);
    if (end == text) return false;
    value = std::clamp(value, P(i).min, P(i).max);
    return true;
  }

  void BeginInformHostOfParamChangeFromUI(int i) override { mHostLog.push_back("begin " + std::to_string(i)); }
  void SendParameterValueFromUI(int i, double n) override {
    // The value is stored before the log entry is made. The entry holds only the index, so tests
    // read the value itself through Param().
    mParams[static_cast<size_t>(i)].value = ParamFromNormalized(i, n);
    mHostLog.push_back("perform " + std::to_string(i));
  }
  void EndInformHostOfParamChangeFromUI(int i) override { mHostLog.push_back("end " + std::to_string(i)); }

  bool ConstrainEditorResize(int& width, int& height) const override {
    // The count goes up even when no callback is set, and any size is then accepted as it is. The
    // method is const, hence the mutable counter.
    ++mConstrainCalls;
    return mConstrain ? mConstrain(width, height) : true;
  }

  // Hands over the log and empties it, so each call returns just the entries made since the one
  // before.
  std::vector<std::string> TakeHostLog() { return std::exchange(mHostLog, {}); }
  FakeParam& Param(int i) { return mParams[static_cast<size_t>(i)]; }

  std::function<bool(int&, int&)> mConstrain;
  mutable int mConstrainCalls = 0;
  std::vector<std::pair<int, int>> mHostResizeRequests;

protected:
  bool ResizeHostView(int w, int h) override {
    mHostResizeRequests.emplace_back(w, h);
    return true;
  }

private:
  // An index outside the list throws here, whereas Param() does not check it.
  const FakeParam& P(int i) const { return mParams.at(static_cast<size_t>(i)); }

  std::vector<FakeParam> mParams;
  std::vector<std::string> mHostLog;
};

} // namespace iplug::igraphics::test
