// Sets (or, with std::nullopt, unsets) an environment variable for the life of the object, then
// restores what was there before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qm::test {

class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const std::optional<std::string>& value) : mName(name) {
    if (const char* previous = std::getenv(name))
      mPrevious = previous;
    Set(value);
  }
  ~ScopedEnvironment() { Set(mPrevious); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  void Set(const std::optional<std::string>& value) {
    if (value)
      setenv(mName, value->c_str(), 1);
    else
      unsetenv(mName);
  }

  const char* mName;
  std::optional<std::string> mPrevious;
};

} // namespace qm::test
