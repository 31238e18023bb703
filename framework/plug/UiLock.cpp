// The module-wide UI lock.
#include "UiLock.h"

namespace iplug {

// Never destroyed: hosts release instances and views from their own static destructors too, which
// may run after this module's.
std::recursive_mutex& UiLock() {
  static std::recursive_mutex* const lock = new std::recursive_mutex;
  return *lock;
}

} // namespace iplug
