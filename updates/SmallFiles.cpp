// Small-file reading and atomic replacement on POSIX calls.
#include "SmallFiles.h"

#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelloquine::updates {

namespace {

// Closes the descriptor on every exit path.
class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : mFd(fd) {}
  ~FileDescriptor() {
    if (mFd >= 0)
      ::close(mFd);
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

bool WriteAll(int fd, const std::string& content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

} // namespace

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  // O_NONBLOCK keeps opening a FIFO from waiting for a writer; the type check below refuses it.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.IsOpen())
    return std::nullopt;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;

  // One byte beyond the limit tells an oversized file from one of exactly the limit.
  std::string content(kMaxSmallFileBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t n = ::read(file.Get(), content.data() + filled, content.size() - filled);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return std::nullopt;
    if (n == 0)
      break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > kMaxSmallFileBytes)
    return std::nullopt;
  content.resize(filled);
  return content;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content) {
  if (!path.has_filename())
    return false;
  const std::filesystem::path folder = path.parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);

  std::random_device randomSource;
  const std::uint32_t suffix = randomSource();
  std::filesystem::path temporary = path;
  temporary += ".tmp-" + std::to_string(suffix);

  // O_EXCL: never write through a link or into another writer's temporary file of the same name.
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644));
  if (!file.IsOpen())
    return false;
  // The data must be on disk before the rename makes it the target, or a crash could leave it empty.
  const bool written = WriteAll(file.Get(), content) && ::fsync(file.Get()) == 0;
  if (!file.Close() || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

} // namespace pelloquine::updates
