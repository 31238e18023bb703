// A plug-in parameter: declaration data, value mapping between plain and normalized form, display.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace iplug {

// One parameter. Declaration happens once on the UI thread; the value is a single atomic double
// that every thread reads and writes, and no other copy of it exists anywhere.
class IParam {
public:
  enum EParamType { kTypeNone, kTypeBool, kTypeEnum, kTypeDouble };
  enum EFlags { kFlagsNone = 0, kFlagStepped = 1 << 0 };
  enum EParamUnit { kUnitCustom };

  // Mapping between the host's normalized 0..1 and the plain value.
  struct Shape {
    enum class Kind { Linear, PowCurve, Exp };
    Kind kind = Kind::Linear;
    double exponent = 1.0;
  };
  static Shape ShapeLinear() { return {}; }
  static Shape ShapePowCurve(double exponent) { return {Shape::Kind::PowCurve, exponent}; }
  static Shape ShapeExp() { return {Shape::Kind::Exp, 1.0}; }

  // Fills the text shown for a plain value; replaces every other display rule.
  using DisplayFunc = std::function<void(double value, std::string& out)>;

  static constexpr size_t kMaxDisplayTextBytes = 31;

  IParam() = default;
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitBool(const char* name, bool defaultVal, const char* label = "", int flags = 0, const char* group = "",
                const char* offText = "off", const char* onText = "on");
  void InitEnum(const char* name, int defaultVal, int nEnums, const char* label = "", int flags = 0,
                const char* group = "");
  void InitDouble(const char* name, double defaultVal, double min, double max, double step, const char* label = "",
                  int flags = 0, const char* group = "", const Shape& shape = ShapeLinear(),
                  EParamUnit unit = kUnitCustom, DisplayFunc displayFunc = nullptr);
  void SetDisplayText(double value, const char* text);
  void SetDisplayFunc(DisplayFunc func) { mDisplayFunc = std::move(func); }

  // NaN gives the default; stepped parameters snap to their step; then clipped to the range.
  double Constrain(double value) const;
  double ConstrainNormalized(double normalized) const { return ToNormalized(FromNormalized(normalized)); }
  // Exact at the ends: the minimum is 0 and the maximum 1, and back.
  double ToNormalized(double value) const;
  double FromNormalized(double normalized) const;

  double Value() const { return mValue.load(std::memory_order_relaxed); }
  void Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { mValue.store(mDefault, std::memory_order_relaxed); }
  double GetNormalized() const { return ToNormalized(Value()); }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }

  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  int GetFlags() const { return mFlags; }
  EParamType Type() const { return mType; }
  EParamUnit Unit() const { return mUnit; }
  const char* GetName() const { return mName.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  const Shape& GetShape() const { return mShape; }
  int GetDisplayPrecision() const { return mDisplayPrecision; }

  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;

  void GetDisplay(double value, bool normalized, std::string& out, bool withDisplayText = true) const;
  void GetDisplay(std::string& out, bool withDisplayText = true) const {
    GetDisplay(Value(), false, out, withDisplayText);
  }
  // The declared label, or "" while a display text replaces the number of the current value.
  const char* GetLabel() const;
  // The declared label whatever the value: the unit text the host shows.
  const char* GetDeclaredLabel() const { return mLabel.c_str(); }
  void GetDisplayWithLabel(std::string& out) const;

  // A display text (byte for byte), else for continuous parameters the leading number; constrained.
  bool StringToValue(const char* text, double& value) const;

private:
  void Init(EParamType type, const char* name, double defaultVal, double min, double max, double step,
            const char* label, int flags, const char* group, const Shape& shape);
  const std::string* FindDisplayText(double value) const;
  double PlainFromShape(double normalized) const;
  double NormalizedFromShape(double value) const;

  EParamType mType = kTypeNone;
  EParamUnit mUnit = kUnitCustom;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mDefault = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  int mFlags = kFlagsNone;
  int mDisplayPrecision = 0;
  Shape mShape;
  double mShapeAdd = 0.0; // exponential shape: ln(min)
  double mShapeMul = 1.0; // exponential shape: ln(max / min)
  std::vector<std::pair<double, std::string>> mDisplayTexts;
  DisplayFunc mDisplayFunc;
  std::atomic<double> mValue{0.0};
};

} // namespace iplug
