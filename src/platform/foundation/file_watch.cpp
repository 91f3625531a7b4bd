#include "platform/foundation/file_watch.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace brisel::platform {
namespace {

// In the file's folder: a finished write, a rename onto the name, a removal.
constexpr std::uint32_t kFolderMask =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In an ancestor: the next folder on the way appearing.
constexpr std::uint32_t kAncestorMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

FileWatcher::FileWatcher(std::filesystem::path file) : file_(std::filesystem::absolute(std::move(file))) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
  arm();
}

FileWatcher::~FileWatcher() { close(fd_); }

std::filesystem::path FileWatcher::nearestFolder() const {
  std::error_code error;
  std::filesystem::path folder = file_.parent_path();
  while (!std::filesystem::is_directory(folder, error) && folder != folder.root_path()) folder = folder.parent_path();
  return folder;
}

void FileWatcher::arm() {
  std::filesystem::path folder = nearestFolder();
  while (true) {
    watchingFolder_ = folder == file_.parent_path();
    // A folder we may not read stays unwatched: the file then never changes for us.
    int wd = inotify_add_watch(fd_, folder.c_str(), watchingFolder_ ? kFolderMask : kAncestorMask);
    if (wd_ >= 0 && wd != wd_) inotify_rm_watch(fd_, wd_);
    wd_ = wd;
    // A folder made between the look and the watch sent no event: look again.
    auto now = nearestFolder();
    if (now == folder) break;
    folder = now;
  }
}

bool FileWatcher::takeChanges() {
  bool changed = false, rearm = false;
  alignas(inotify_event) char buffer[4096];
  while (true) {
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      p += sizeof(inotify_event) + event->len;
      if (event->wd != wd_) continue;  // a watch given up earlier
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The watched folder is gone or elsewhere; with it, the file.
        changed |= watchingFolder_;
        rearm = true;
        continue;
      }
      std::string name = event->len ? event->name : "";
      if (watchingFolder_) {
        changed |= name == file_.filename().string();
      } else {
        // Something appeared in the ancestor; it may be the next folder on the way.
        rearm = true;
      }
    }
  }
  if (rearm) {
    bool wasFolder = watchingFolder_;
    arm();
    // The folder may have arrived with the file already written into it.
    std::error_code error;
    if (watchingFolder_ && !wasFolder && std::filesystem::exists(file_, error)) changed = true;
  }
  return changed;
}

}  // namespace brisel::platform
