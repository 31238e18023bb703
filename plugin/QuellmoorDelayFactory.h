// The module's factory: one audio-effect class, QuellmoorDelay.
#pragma once

#include "vst3/interfaces/Factory.h"

// The module-wide factory, created on the first call (safely for several threads at once) and kept
// until the module unloads; every call hands out one reference.
Steinberg::IPluginFactory* QuellmoorDelayFactory();

// The class's create function: one QuellmoorDelay built under the process-wide creation lock, as its
// audio-processor interface holding one reference; null when it could not be built.
Steinberg::FUnknown* CreateInstance(void* context);
