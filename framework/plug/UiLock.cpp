// The module-wide UI lock.
#include "UiLock.h"

namespace iplug {

std::recursive_timed_mutex& UiLock() {
  static std::recursive_timed_mutex lock;
  return lock;
}

} // namespace iplug
