// Owning pointer to a VST3 interface, and the interface query that fills one.
#pragma once

#include "vst3/interfaces/Base.h"

#include <utility>

namespace vst3host {

// Holds one reference and releases it when it goes.
template <class T>
class ComPtr {
public:
  ComPtr() = default;
  // Takes over a reference the caller already owns (a created object or a query result).
  static ComPtr Adopt(T* object) {
    ComPtr ptr;
    ptr.mObject = object;
    return ptr;
  }

  ComPtr(const ComPtr& other) : mObject(other.mObject) {
    if (mObject) mObject->addRef();
  }
  ComPtr(ComPtr&& other) noexcept : mObject(std::exchange(other.mObject, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(mObject, other.mObject);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (mObject) std::exchange(mObject, nullptr)->release();
  }
  T* Get() const { return mObject; }
  T* operator->() const { return mObject; }
  explicit operator bool() const { return mObject != nullptr; }

private:
  T* mObject = nullptr;
};

// The object's T interface, or empty when it has none.
template <class T>
ComPtr<T> QueryInterface(Steinberg::FUnknown* object) {
  void* found = nullptr;
  if (!object || object->queryInterface(T::kIid.Data(), &found) != Steinberg::kResultOk || !found) return {};
  return ComPtr<T>::Adopt(static_cast<T*>(found));
}

} // namespace vst3host
