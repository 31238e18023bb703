// The module-wide UI lock.
#include "UiLock.h"

namespace iplug {

std::recursive_mutex& UiLock() {
  static std::recursive_mutex lock;
  return lock;
}

} // namespace iplug
