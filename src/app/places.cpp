#include "app/places.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/failure.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/text.hpp"

namespace brisel::app::Places {

namespace {

// A position the list does not have.
Failure outside(const std::string& position, std::size_t count) {
  return Failure(platform::localizedMessage(
      "position {position} is outside the list of {count, plural, one {# place} other {# places}}",
      {{"position", position}, {"count", static_cast<std::int64_t>(count)}}));
}

std::vector<std::size_t> matching(const Snapshot& snapshot, auto&& matches) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < snapshot.places.size(); ++i)
    if (matches(snapshot.places[i])) found.push_back(i);
  return found;
}

std::size_t indexOfID(const Snapshot& snapshot, const std::string& id) {
  auto it = std::find_if(snapshot.places.begin(), snapshot.places.end(), [&](const Place& p) { return p.id() == id; });
  return static_cast<std::size_t>(it - snapshot.places.begin());
}

}  // namespace

std::size_t find(const Snapshot& snapshot, const std::string& key) {
  // An id names one place: the app never saves two places with one id.
  if (std::size_t i = indexOfID(snapshot, key); i < snapshot.places.size()) return i;
  auto found = matching(snapshot, [&](const Place& p) { return p.name == key; });
  // The position `brisel-app places` prints, unless a place has that name.
  if (found.empty() && !key.empty() && key.size() < 10 &&
      std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isdigit(c); })) {
    const std::size_t position = std::stoul(key), count = snapshot.places.size();
    if (position < 1 || position > count) throw outside(key, count);
    return position - 1;
  }
  if (found.empty())
    found = matching(snapshot, [&](const Place& p) { return platform::text::equalIgnoringCase(p.name, key); });
  if (found.empty())
    throw Failure(platform::localizedMessage("no saved place has the id or name \"{key}\"", {{"key", key}}));
  if (found.size() > 1) {
    std::string ids;
    for (std::size_t i : found) ids += (ids.empty() ? "" : ", ") + snapshot.places[i].id();
    throw Failure(platform::localizedMessage("{count} saved places are named \"{name}\"; name one by its id: {ids}",
                                             {{"count", std::to_string(found.size())}, {"name", key}, {"ids", ids}}));
  }
  return found.front();
}

void add(Snapshot& snapshot, const Place& place) {
  if (std::size_t i = indexOfID(snapshot, place.id()); i < snapshot.places.size())
    throw Failure(platform::localizedMessage("\"{name}\" ({id}) is already saved",
                                             {{"name", snapshot.places[i].name}, {"id", snapshot.places[i].id()}}));
  snapshot.places.push_back(place);
  // The Now widget shows the selected place; in a list of one, that can
  // only be this place (an earlier selection may name a removed one).
  if (snapshot.places.size() == 1) snapshot.selectedID = place.id();
}

void remove(Snapshot& snapshot, const std::string& key) {
  std::size_t i = find(snapshot, key);
  bool wasSelected = snapshot.selectedID == snapshot.places[i].id();
  snapshot.places.erase(snapshot.places.begin() + static_cast<std::ptrdiff_t>(i));
  if (!wasSelected) return;
  snapshot.selectedID.reset();
  if (!snapshot.places.empty()) snapshot.selectedID = snapshot.places.front().id();
}

void select(Snapshot& snapshot, const std::string& key) {
  snapshot.selectedID = snapshot.places[find(snapshot, key)].id();
}

void move(Snapshot& snapshot, const std::string& key, std::size_t position) {
  std::size_t from = find(snapshot, key);
  std::size_t count = snapshot.places.size();
  if (position < 1 || position > count) throw outside(std::to_string(position), count);
  auto places = snapshot.places.begin();
  std::size_t to = position - 1;
  if (from < to)
    std::rotate(places + static_cast<std::ptrdiff_t>(from), places + static_cast<std::ptrdiff_t>(from) + 1,
                places + static_cast<std::ptrdiff_t>(to) + 1);
  else
    std::rotate(places + static_cast<std::ptrdiff_t>(to), places + static_cast<std::ptrdiff_t>(from),
                places + static_cast<std::ptrdiff_t>(from) + 1);
}

void open(Snapshot& snapshot, const std::string& url) {
  // URL schemes are case-insensitive: BRISEL://place?id=… is the same link.
  std::string link = url;
  for (std::size_t i = 0; i < link.size() && link[i] != ':'; ++i)
    link[i] = char(std::tolower(static_cast<unsigned char>(link[i])));
  auto id = SharedStore::placeID(link);
  if (!id)
    throw Failure(
        platform::localizedMessage("\"{link}\" is not a Brisel place link (brisel://place?id=…)", {{"link", url}}));
  if (indexOfID(snapshot, *id) == snapshot.places.size())
    throw Failure(
        platform::localizedMessage("the link names no saved place: no place has the id \"{id}\"", {{"id", *id}}));
  snapshot.selectedID = *id;
}

}  // namespace brisel::app::Places
