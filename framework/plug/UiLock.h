// The module-wide lock that serialises host UI-thread entries with the framework's own timer thread.
#pragma once

#include <mutex>

namespace iplug {

// Every host entry that runs on the UI thread holds it for the whole call, and the idle timer thread
// holds it around each tick, so ticks never interleave with UI work. Recursive, because hosts call
// back synchronously (a performEdit answered by setParamNormalized). The audio thread never takes it.
std::recursive_mutex& UiLock();

} // namespace iplug
