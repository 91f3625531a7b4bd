#include "platform/foundation/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

namespace brisel::platform::files {

std::optional<std::filesystem::path> appGroupContainer(const std::string& groupID) {
  // The id comes from a file; it must not walk out of the data folder.
  if (groupID.empty() || groupID == "." || groupID == ".." || groupID.find('/') != std::string::npos ||
      groupID.find('\0') != std::string::npos)
    return std::nullopt;
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return std::nullopt;
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / groupID;
}

std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string data;
  data.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
  char buffer[65536];
  while (data.size() < maxBytes) {
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - data.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

namespace {

// Where a write to `path` lands: the file a symbolic link leads to (through
// any chain of links, and whether or not that file exists yet), else `path`.
std::filesystem::path writeTarget(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  auto resolved = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

std::string temporaryPrefix(const std::filesystem::path& path) { return "." + path.filename().string() + "."; }

}  // namespace

bool writeFileAtomically(const std::filesystem::path& requested, std::string_view data) {
  const std::filesystem::path path = writeTarget(requested);
  std::filesystem::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / (temporaryPrefix(path) + "XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  // Cleaning up must not hide why the write failed.
  auto discard = [&] {
    int reason = errno;
    ::unlink(name.data());
    errno = reason;
    return false;
  };
  auto fail = [&] {
    int reason = errno;
    ::close(fd);
    errno = reason;
    return discard();
  };
  struct stat existing {};
  ::fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644);
  std::size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail();
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail();
  if (::close(fd) != 0) return discard();
  if (::rename(name.data(), path.c_str()) != 0) return discard();
  // Make the rename itself durable.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void removeStaleTemporaries(const std::filesystem::path& requested, std::chrono::seconds olderThan) {
  const std::filesystem::path path = writeTarget(requested);
  const std::string prefix = temporaryPrefix(path);
  const auto cutoff = std::filesystem::file_time_type::clock::now() - olderThan;
  std::error_code ec;
  std::filesystem::directory_iterator entries(path.parent_path().empty() ? "." : path.parent_path(), ec);
  for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    // mkstemp's six characters follow the prefix.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    std::error_code entryError;
    if (!entries->is_regular_file(entryError) || entryError) continue;
    auto changed = entries->last_write_time(entryError);
    if (!entryError && changed < cutoff) std::filesystem::remove(entries->path(), entryError);
  }
}

bool createDirectories(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

bool isWritableFolder(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

ExclusiveLock::ExclusiveLock(const std::filesystem::path& lockFile, std::chrono::milliseconds wait) {
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + lockFile.string());
  // Polled rather than blocked on: a blocking flock cannot be given up on
  // after a while, and a holder that never lets go must not hang us.
  const auto giveUp = std::chrono::steady_clock::now() + wait;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int reason = errno;
    if (reason == EWOULDBLOCK && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    ::close(fd_);
    if (reason == EWOULDBLOCK) throw LockBusy("another process holds " + lockFile.string());
    throw std::system_error(reason, std::generic_category(), "cannot lock " + lockFile.string());
  }
}

// Closing the descriptor releases the lock.
ExclusiveLock::~ExclusiveLock() { ::close(fd_); }

std::optional<std::filesystem::path> runningExecutable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return exe;
}

}  // namespace brisel::platform::files
