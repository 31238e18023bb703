// A VST3 bundle loaded the way Linux hosts load it: the shared object inside the bundle, its entry
// point, its factory, and the exit call before unloading.
#pragma once

#include "ComPtr.h"
#include "vst3/interfaces/Factory.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vst3host {

class Module {
public:
  // Null with a reason in error when the bundle is malformed, the library does not load, an entry
  // point is missing, ModuleEntry refuses or there is no factory.
  static std::unique_ptr<Module> Open(const std::filesystem::path& bundle, std::string& error);

  // Contents/<machine>-linux/<bundle stem>.so
  static std::filesystem::path BinaryPath(const std::filesystem::path& bundle);

  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  // Releases the factory, then calls ModuleExit and unloads.
  ~Module();

  Steinberg::IPluginFactory* Factory() const { return mFactory.Get(); }
  // An exported symbol of the library, or null.
  void* Symbol(const char* name) const;

private:
  Module() = default;

  void* mLibrary = nullptr;
  Steinberg::ModuleExitFunc mExit = nullptr;
  ComPtr<Steinberg::IPluginFactory> mFactory;
};

} // namespace vst3host
