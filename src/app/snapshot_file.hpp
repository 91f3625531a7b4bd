// The snapshot as the host application changes it: every change reads the
// file, edits it and replaces it atomically while holding an advisory lock
// beside it, so concurrent writers never lose an update.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "store/shared_store.hpp"

namespace brisel::app::SnapshotFile {

// Where the snapshot lives; throws Failure when no App Group container is known.
std::filesystem::path path();

// The saved state; a missing file is an empty list in Celsius. Throws Failure,
// naming the file, when it exists but cannot be read or is not a snapshot:
// such a file is never replaced behind the user's back.
SharedStore::Snapshot read();

// Under the lock: reads the snapshot, lets `change` edit it and writes it
// back when it differs; returns the snapshot as it now stands. A Failure
// thrown by `change` leaves the file as it was.
SharedStore::Snapshot update(const std::function<void(SharedStore::Snapshot&)>& change);

// What tells one version of the file from another: a replaced file is a
// new inode. None when there is no file.
struct Stamp {
  std::uintmax_t inode = 0;
  std::int64_t modified = 0;  // nanoseconds
  std::uintmax_t size = 0;
  bool operator==(const Stamp&) const = default;
};
std::optional<Stamp> stamp();

// Under the lock: moves the snapshot aside into a backup beside it
// ("shared.json.broken-<UTC time>" when it does not decode, ".backup-" when
// it does), so the next change starts from an empty list. Returns the
// backup's path, or none when there was no snapshot. With `startEmpty` an
// empty snapshot takes its place at once, under the same lock.
std::optional<std::filesystem::path> reset(bool startEmpty = false);

}  // namespace brisel::app::SnapshotFile
