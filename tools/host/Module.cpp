// A VST3 bundle loaded the way Linux hosts load it.
#include "Module.h"

#include <dlfcn.h>
#include <sys/utsname.h>

namespace vst3host {

// Finds the shared object inside a bundle, loads it and takes it through entry, factory and exit.
// Open fills the Module step by step, so on an early return the destructor undoes just the steps
// that were completed.
std::filesystem::path Module::BinaryPath(const std::filesystem::path& bundle) {
  utsname machine{};
  uname(&machine);
  // A path with a trailing slash has an empty filename, so "Foo.vst3/" is first reduced to
  // "Foo.vst3"; the stem then gives "Foo.so".
  const std::filesystem::path folder = bundle.filename().empty() ? bundle.parent_path() : bundle;
  return folder / "Contents" / (std::string(machine.machine) + "-linux") / (folder.stem().string() + ".so");
}

std::unique_ptr<Module> Module::Open(const std::filesystem::path& bundle, std::string& error) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(bundle, ignored)) {
    error = "not a VST3 bundle folder: " + bundle.string();
    return nullptr;
  }
  const std::filesystem::path binary = BinaryPath(bundle);
  if (!std::filesystem::is_regular_file(binary, ignored)) {
    error = "the bundle has no " + binary.string();
    return nullptr;
  }

  std::unique_ptr<Module> module(new Module);
  // RTLD_NOW makes unresolved functions fail here instead of at their first call, and RTLD_LOCAL
  // keeps the module's symbols from resolving those of libraries loaded later.
  module->mLibrary = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module->mLibrary) {
    error = std::string("cannot load the module: ") + dlerror();
    return nullptr;
  }
  auto entry = reinterpret_cast<Steinberg::ModuleEntryFunc>(module->Symbol("ModuleEntry"));
  auto exit = reinterpret_cast<Steinberg::ModuleExitFunc>(module->Symbol("ModuleExit"));
  auto getFactory = reinterpret_cast<Steinberg::GetFactoryProc>(module->Symbol("GetPluginFactory"));
  if (!entry || !exit || !getFactory) {
    error = "the module does not export ModuleEntry, ModuleExit and GetPluginFactory";
    return nullptr;
  }
  if (!entry(module->mLibrary)) {
    error = "ModuleEntry refused to initialise the module";
    return nullptr;
  }
  // Stored only once ModuleEntry has succeeded, so the destructor never calls ModuleExit for a
  // module that refused to start.
  module->mExit = exit;
  module->mFactory = ComPtr<Steinberg::IPluginFactory>::Adopt(getFactory());
  if (!module->mFactory) {
    error = "GetPluginFactory returned no factory";
    return nullptr;
  }
  return module;
}

Module::~Module() {
  // Released by hand because the member's own destructor would run after dlclose, when the
  // factory's code is already unmapped.
  mFactory.Reset();
  if (mExit) mExit();
  if (mLibrary) dlclose(mLibrary);
}

void* Module::Symbol(const char* name) const { return dlsym(mLibrary, name); }

} // namespace vst3host
