// The snapshot the host application shares with the widgets ("shared.json"
// in the App Group container) and the brisel:// deep links.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/place.hpp"
#include "model/units.hpp"

namespace brisel::SharedStore {

struct Snapshot {
  std::vector<Place> places;
  std::optional<std::string> selectedID;
  TempUnit unit;
  bool operator==(const Snapshot&) const = default;
};

// The BriselAppGroup value of the program's property list, read anew each time.
std::optional<std::string> groupID();
// Where the snapshot lives, when the group and its container are known.
std::optional<std::filesystem::path> fileURL();

// The snapshot, or none when it is missing, unreadable or not a valid
// snapshot as a whole (no partial snapshot is ever returned).
std::optional<Snapshot> load();
// Replaces the file atomically; errors are swallowed and leave the old file.
void save(const Snapshot& snapshot);
// As save, for a writer that must know whether the new snapshot is on disk:
// false when it is not, with errno saying why (0 when there is no container
// or the snapshot cannot be encoded); the old file then stays.
bool trySave(const Snapshot& snapshot);

// The snapshot's JSON text (keys "places", "selectedID" when present, "unit").
std::optional<std::string> encode(const Snapshot& snapshot);
// Bounds of a snapshot: one larger, or with more places, is refused like a
// broken one. A person's list of places is a few kilobytes.
inline constexpr std::size_t maxSnapshotBytes = 1'000'000;
inline constexpr std::size_t maxPlaces = 500;

// Throws platform::json::DecodingError when the text is not a valid snapshot.
Snapshot decode(const std::string& text);

// brisel://place?id=<place id>
std::optional<std::string> url(const Place& place);
// The id carried by a deep link, or none for anything else.
std::optional<std::string> placeID(const std::string& url);

}  // namespace brisel::SharedStore
