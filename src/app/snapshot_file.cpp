#include "app/snapshot_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "app/failure.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/localization.hpp"

namespace brisel::app::SnapshotFile {

namespace files = platform::files;
namespace fs = std::filesystem;
using SharedStore::Snapshot;

namespace {

std::string reason(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

bool isPresent(const fs::path& file) {
  std::error_code ec;
  return fs::symlink_status(file, ec).type() != fs::file_type::not_found;
}

// The file's text, or none when there is no file.
std::optional<std::string> readText(const fs::path& file) {
  if (!isPresent(file)) return std::nullopt;
  errno = 0;
  auto text = files::readFile(file, SharedStore::maxSnapshotBytes + 1);
  if (!text)
    throw Failure(
        platform::localizedMessage("cannot read {file}{reason}", {{"file", file.string()}, {"reason", reason(errno)}}));
  return text;
}

Snapshot decode(const fs::path& file, const std::string& text) {
  try {
    return SharedStore::decode(text);
  } catch (const std::exception& e) {
    throw Failure(platform::localizedMessage(
        "{file} is not a valid snapshot ({detail}); 'brisel-app places reset' moves it aside and starts from an "
        "empty list",
        {{"file", file.string()}, {"detail", std::string(e.what())}}));
  }
}

Snapshot readFrom(const fs::path& file) {
  auto text = readText(file);
  if (!text) return Snapshot{{}, std::nullopt, TempUnit::celsius};
  return decode(file, *text);
}

// Held while a change reads and writes the snapshot. The folder is made
// first because the lock file lives in it.
files::ExclusiveLock lock(const fs::path& file) {
  if (!files::createDirectories(file.parent_path()))
    throw Failure(
        platform::localizedMessage("cannot create the folder {folder}", {{"folder", file.parent_path().string()}}));
  try {
    return files::ExclusiveLock(file.string() + ".lock");
  } catch (const files::LockBusy&) {
    // Left in English in every language: callers that retry match this line.
    throw Failure("another Brisel process is changing " + file.string());
  } catch (const std::system_error& e) {
    throw Failure(e.what());
  }
}

std::string utcStamp() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// A name beside the snapshot that no earlier backup has taken.
fs::path freeBackupPath(const fs::path& file, const std::string& label) {
  std::string base = file.filename().string() + "." + label + "-" + utcStamp();
  fs::path candidate = file.parent_path() / base;
  for (int n = 2; isPresent(candidate); ++n) candidate = file.parent_path() / (base + "-" + std::to_string(n));
  return candidate;
}

}  // namespace

fs::path path() {
  auto file = SharedStore::fileURL();
  if (!file)
    throw Failure(platform::localizedMessage(
        "no folder for the snapshot: the App Group (BriselAppGroup in {file}) or the data folder ($XDG_DATA_HOME or "
        "$HOME) is unknown",
        {{"file", platform::bundle::infoPlistPath().string()}}));
  return *file;
}

Snapshot read() { return readFrom(path()); }

Snapshot update(const std::function<void(Snapshot&)>& change) {
  fs::path file = path();
  auto held = lock(file);
  // A writer killed mid-write leaves its temporary file; a minute is far
  // longer than any write takes.
  files::removeStaleTemporaries(file, std::chrono::minutes(1));
  Snapshot snapshot = readFrom(file);
  const Snapshot before = snapshot;
  change(snapshot);
  if (snapshot == before) return snapshot;
  // A longer list would be refused the next time it is read.
  if (snapshot.places.size() > SharedStore::maxPlaces)
    throw Failure(platform::localizedMessage("cannot keep more than {count} places",
                                             {{"count", std::to_string(SharedStore::maxPlaces)}}));
  if (!SharedStore::trySave(snapshot))
    throw Failure(platform::localizedMessage("cannot write {file}{reason}",
                                             {{"file", file.string()}, {"reason", reason(errno)}}));
  return snapshot;
}

std::optional<Stamp> stamp() {
  struct stat info {};
  if (::stat(path().c_str(), &info) != 0) return std::nullopt;
  return Stamp{std::uintmax_t(info.st_ino), std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
               std::uintmax_t(info.st_size)};
}

std::optional<fs::path> reset(bool startEmpty) {
  fs::path file = path();
  auto held = lock(file);
  if (!isPresent(file)) return std::nullopt;
  bool decodes = true;
  try {
    readFrom(file);
  } catch (const Failure&) {
    decodes = false;
  }
  fs::path backup = freeBackupPath(file, decodes ? "backup" : "broken");
  std::error_code ec;
  fs::rename(file, backup, ec);
  if (ec)
    throw Failure(platform::localizedMessage("cannot move {file} aside: {reason}",
                                             {{"file", file.string()}, {"reason", ec.message()}}));
  if (startEmpty && !SharedStore::trySave(Snapshot{{}, std::nullopt, TempUnit::celsius}))
    throw Failure(platform::localizedMessage("cannot write {file}{reason}",
                                             {{"file", file.string()}, {"reason", reason(errno)}}));
  return backup;
}

}  // namespace brisel::app::SnapshotFile
