// The host application's edits of the saved places, made on a snapshot value.
// Each keeps ids unique and the selection on a saved place; anything that
// cannot be done throws Failure and leaves the snapshot as it was.
#pragma once

#include <cstddef>
#include <string>

#include "model/place.hpp"
#include "store/shared_store.hpp"

namespace brisel::app::Places {

using SharedStore::Snapshot;

// The index of the place `key` names: its id, else its exact name, else its
// position in the list (1 for the first, as `brisel-app places` prints it),
// else its name ignoring case. Throws when nothing matches or when a name matches
// several places (the message lists their ids, which tell them apart).
std::size_t find(const Snapshot& snapshot, const std::string& key);

// Appends the place; the first place of an empty list becomes the selected
// one. Throws when a place with the same id is already saved.
void add(Snapshot& snapshot, const Place& place);

// When the removed place was the selected one, the first remaining place
// becomes selected (none when the list is left empty).
void remove(Snapshot& snapshot, const std::string& key);

void select(Snapshot& snapshot, const std::string& key);

// Moves the place to a 1-based position; throws when the position is not
// one of the list's.
void move(Snapshot& snapshot, const std::string& key, std::size_t position);

// Selects the saved place a deep link names (its scheme in any case).
// Throws when the link is not a Brisel place link or names no saved place.
void open(Snapshot& snapshot, const std::string& url);

}  // namespace brisel::app::Places
