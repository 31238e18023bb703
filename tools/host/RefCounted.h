// Reference counting and interface query for the host's own single-interface objects.
#pragma once

#include "ComPtr.h"

#include <atomic>

namespace vst3host {

// Created with one reference (see MakeHostObject), deleted when the last one is released.
template <class Interface>
class RefCounted : public Interface {
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknown::kIid.Matches(iid) || Interface::kIid.Matches(iid)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++mReferences; }
  Steinberg::uint32 PLUGIN_API release() override {
    const Steinberg::uint32 left = --mReferences;
    if (left == 0) delete this;
    return left;
  }

protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

private:
  std::atomic<Steinberg::uint32> mReferences{1};
};

template <class T, class... Args>
ComPtr<T> MakeHostObject(Args&&... args) {
  return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

} // namespace vst3host
