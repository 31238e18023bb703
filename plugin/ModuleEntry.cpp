// The module's exported entry points.
#include "QuellmoorDelayFactory.h"

#include <atomic>

#define QM_EXPORT __attribute__((visibility("default")))

namespace {

// Hosts may enter the module more than once; only the balance matters.
std::atomic<int> gModuleEntries{0};

} // namespace

extern "C" {

QM_EXPORT bool ModuleEntry(void*) {
  ++gModuleEntries;
  return true;
}

QM_EXPORT bool ModuleExit() {
  int entries = gModuleEntries.load();
  while (entries > 0 && !gModuleEntries.compare_exchange_weak(entries, entries - 1)) {
  }
  return entries > 0; // an exit without an entry is refused
}

QM_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() { return QuellmoorDelayFactory(); }

} // extern "C"
