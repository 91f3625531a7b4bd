// Files: the App Group container, whole-file reads and atomic writes.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brisel::platform::files {

// $XDG_DATA_HOME/<group> (default ~/.local/share/<group>). None when the
// group id is not a plain folder name (empty, ".", "..", or with a "/") or
// when no home folder is known.
std::optional<std::filesystem::path> appGroupContainer(const std::string& groupID);

// The whole file, or none on any error (missing, no permission, a folder).
// With `maxBytes`, no more than that many of its first bytes: a caller that
// refuses large files need not hold one to find out.
std::optional<std::string> readFile(const std::filesystem::path& path,
                                    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

// Writes a temporary file in the target's folder, flushes it to disk and
// renames it over the target, so readers see the old or the new content,
// never a mixture. False on any error, with errno saying why; the old file
// then stays untouched. A symbolic link is written through: the file it
// leads to is replaced and the link stays. The new file keeps the mode of
// the one it replaces (0644 for a new one).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view data);

// Removes the temporary files writeFileAtomically leaves beside `path` when
// its process dies mid-write, those not touched for `olderThan`. A writer
// calls it while it holds the lock that serialises writers, so no live
// write is ever removed.
void removeStaleTemporaries(const std::filesystem::path& path, std::chrono::seconds olderThan);

// The running program's own executable, from which it finds what is
// installed beside it; none when the system does not say.
std::optional<std::filesystem::path> runningExecutable();

// Creates the folder with its parents; true when it exists afterwards.
bool createDirectories(const std::filesystem::path& path);

// Whether `path` is a folder this process may create files in.
bool isWritableFolder(const std::filesystem::path& path);

// Thrown when another process holds a lock for longer than the caller waits.
class LockBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exclusive advisory lock (flock) on a lock file, created when missing and
// never removed: removing it would let a later writer lock a different file.
// Held from construction until destruction; waits up to `wait` while another
// holds it.
class ExclusiveLock {
 public:
  static constexpr std::chrono::milliseconds defaultWait{3000};
  // Throws LockBusy when the lock is still held after `wait`, and
  // std::system_error when the lock file cannot be opened or locked.
  explicit ExclusiveLock(const std::filesystem::path& lockFile, std::chrono::milliseconds wait = defaultWait);
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace brisel::platform::files
