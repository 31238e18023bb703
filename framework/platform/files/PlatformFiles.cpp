// The platform's file services on POSIX calls.
#include "PlatformFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace iplug {

namespace {

// Closes the descriptor on every way out.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor() {
    if (mFd >= 0) ::close(mFd);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return mFd; }
  bool IsOpen() const { return mFd >= 0; }
  // Closes now and reports whether the close succeeded, as a failed close can mean lost data.
  bool Close() {
    const int fd = mFd;
    mFd = -1;
    return ::close(fd) == 0;
  }

private:
  int mFd;
};

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::uint64_t DrawRandom() {
  std::random_device source;
  return std::uint64_t(source()) << 32 | source();
}

std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return {};
  std::filesystem::path path(value);
  return path.is_absolute() ? path : std::filesystem::path();
}

} // namespace

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) noexcept {
  try {
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer; checking the opened descriptor, not
    // the name, refuses whatever was swapped in before the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen()) return std::nullopt;
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;

    // The size is only a first guess (the file may grow meanwhile); one byte beyond the limit tells an
    // oversized file from one of exactly the limit.
    const std::size_t limit = maxBytes + 1;
    std::string content(std::min<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, limit), '\0');
    std::size_t filled = 0;
    while (true) {
      if (filled == content.size()) {
        if (content.size() == limit) break;
        content.resize(std::min(content.size() * 2, limit));
      }
      const ssize_t n = ::read(file.Get(), content.data() + filled, content.size() - filled);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
    }
    if (filled > maxBytes) return std::nullopt;
    content.resize(filled);
    return content;
  } catch (...) {
    return std::nullopt; // out of memory
  }
}

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view content,
                         TemporarySuffix temporarySuffix) noexcept {
  try {
    if (!target.has_filename()) return false;
    std::error_code ignored; // a folder that cannot be made shows in the open below
    std::filesystem::create_directories(target.parent_path(), ignored);

    std::filesystem::path temporary = target;
    temporary += temporarySuffix(DrawRandom());
    // O_EXCL: never write through a planted link or into another writer's temporary file.
    FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (!file.IsOpen()) return false;
    // The data must be on disk before the rename makes it the target, or a crash could leave it empty.
    const bool written = WriteAll(file.Get(), content) && ::fsync(file.Get()) == 0;
    if (!file.Close() || !written || ::rename(temporary.c_str(), target.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  } catch (...) {
    return false; // no random source, or out of memory before anything was created
  }
}

std::filesystem::path AppSupportPath() {
  if (std::filesystem::path dataHome = AbsoluteFromEnvironment("XDG_DATA_HOME"); !dataHome.empty()) return dataHome;
  if (std::filesystem::path home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home / ".local" / "share";
  return {};
}

} // namespace iplug
