// A folder under the system's temporary directory that exists for the lifetime of the object.
#pragma once

#include <filesystem>

namespace qm::test {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

} // namespace qm::test
