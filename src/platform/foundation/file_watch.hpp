// Tells when a file is written, replaced by a rename or removed, by watching
// its folder with inotify (a rename brings a new inode that a watch on the
// file would miss); a folder not made yet is awaited through its ancestors.
#pragma once

#include <filesystem>

namespace brisel::platform {

class FileWatcher {
 public:
  explicit FileWatcher(std::filesystem::path file);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // Becomes readable when something may have happened; for poll(2).
  int descriptor() const { return fd_; }
  // Reads what the kernel has queued, without blocking; true when the file
  // was written, replaced or removed, or its folder has just appeared with
  // the file already in it.
  bool takeChanges();

 private:
  // Watches the file's folder, or the nearest ancestor that exists.
  void arm();
  std::filesystem::path nearestFolder() const;

  std::filesystem::path file_;
  int fd_ = -1;
  int wd_ = -1;
  bool watchingFolder_ = false;  // the file's own folder, not an ancestor
};

}  // namespace brisel::platform
