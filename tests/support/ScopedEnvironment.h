// Sets or removes an environment variable for the life of the object, then restores what was there before.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qm::test {

class ScopedEnvironment {
public:
  // A null value removes the variable.
  ScopedEnvironment(const char* name, const char* value) : mName(name) {
    if (const char* previous = std::getenv(name)) mPrevious = previous;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name, value.c_str()) {}
  ~ScopedEnvironment() {
    if (mPrevious)
      setenv(mName, mPrevious->c_str(), 1);
    else
      unsetenv(mName);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  const char* mName;
  std::optional<std::string> mPrevious;
};

} // namespace qm::test
