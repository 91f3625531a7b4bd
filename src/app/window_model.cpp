/*
 * Holds what the window shows and changes it on request: the saved places, their forecasts, search
 * results, a removal that can be undone, and the desktop widgets. Edits of the places go through
 * the snapshot file first; the result is then taken into the state, which starts a fetch when
 * places or selection changed and otherwise just tells the listener. Fetches and searches run on
 * detached threads and come back through the `post` function given at creation. Each carries a
 * generation number, so an answer overtaken by a newer request is dropped.
 */
#include "app/window_model.hpp"

#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "app/desktop/desktop_commands.hpp"
#include "app/desktop/widget_file.hpp"
#include "app/failure.hpp"
#include "app/places.hpp"
#include "app/snapshot_file.hpp"
#include "model/units.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/http.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/time.hpp"
#include "service/open_meteo.hpp"
#include "widgets/host/timeline.hpp"
#include "widgets/provider.hpp"
#include "widgets/widgets.hpp"

namespace brisel::app {

namespace {

// Carries a failure across threads as text, because an exception must not leave the worker.
struct SearchOutcome {
  std::vector<Place> places;
  std::optional<std::string> error;
};

// Short enough for a card's status line, and says whose fault it was.
std::optional<std::string> searchFailure(const std::exception_ptr& error) {
  try {
    // Rethrown so that the catch clauses can sort it by type. A failure with status 503 reads
    // "Search failed: HTTP 503"; one without a status gets the plain sentence.
    std::rethrow_exception(error);
  } catch (const platform::http::TransportError&) {
    return platform::localized("Search service unreachable");
  } catch (const OpenMeteo::Failure& e) {
    return e.status()
               ? platform::localizedMessage("Search failed: HTTP {status}", {{"status", std::to_string(*e.status())}})
               : platform::localized("Search failed");
  } catch (const platform::json::DecodingError&) {
    return platform::localized("Search answer unreadable");
  } catch (...) {
    return platform::localized("Search failed");
  }
}

// True for an empty string as well, since nothing is found in it either.
bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

std::optional<BriselEntry> WindowState::citiesEntry() const {
  if (!entry) return std::nullopt;
  BriselEntry cities = *entry;
  // The unit comes from the snapshot, not from the fetched entry, so switching it shows at once
  // without fetching again.
  cities.unit = snapshot.unit;
  return cities;
}

std::optional<BriselEntry> WindowState::nowEntry() const {
  auto now = citiesEntry();
  // Cut down to the first city. An entry without cities is passed on as it is.
  if (now && now->cities.size() > 1) now->cities.resize(1);
  return now;
}

// The first matching case wins: offline, then the service's own note, then a failed fetch, then
// the time of the last good one. A failed fetch therefore hides an older update time.
std::string forecastStatus(const WindowState& state) {
  if (state.offline) return platform::localized("Offline — can't reach the forecast service");
  if (state.entry)
    if (auto note = state.entry->serviceNote()) return *note;
  if (state.fetchFailed) {
    // The reason of the first city that has one stands for them all; without an entry or a reason
    // the general sentence is used.
    if (state.entry)
      for (const auto& city : state.entry->cities)
        if (city.failure) return platform::localized("Forecast unavailable: ") + *city.failure;
    return platform::localized("Forecasts unavailable");
  }
  // No fetch has brought a fresh forecast yet, so there is no time to name.
  if (!state.updatedAt) return "";
  return platform::localizedMessage("Updated {time}",
                                    {{"time", Fmt::time(platform::TimeZone::current())->string(*state.updatedAt)}});
}

WindowModel::Services WindowModel::liveServices() {
  // Held by the fetch function and shared with each provider it makes, so what is remembered
  // outlives a single fetch.
  auto memory = std::make_shared<ForecastMemory>();
  return {
      [](const std::string& query) { return OpenMeteo::checkedSearch(query); },
      [memory] {
        // The provider answers on a thread of its own; the worker waits for it.
        BriselProvider provider{true, memory};
        std::promise<BriselEntry> answer;
        // The callback refers to the local promise, which stays in place because get() below holds
        // this function until the value is set. Only a worker may wait like this; on the main
        // thread it would freeze the window.
        provider.getSnapshot(wk::TimelineProviderContext{false, ui::WidgetFamily::systemMedium},
                             [&answer](BriselEntry entry) { answer.set_value(std::move(entry)); });
        return answer.get_future().get();
      },
      [](const std::string& widget, ui::WidgetFamily family) { place(widget, family); },
  };
}

std::shared_ptr<WindowModel> WindowModel::make(Post post, Services services) {
  // The model has to be owned by a shared_ptr: background work reaches it through
  // weak_from_this(), which would otherwise be empty and every answer lost.
  return std::shared_ptr<WindowModel>(new WindowModel(std::move(post), std::move(services)));
}

namespace {

// The workers still running, across all models.
struct Workers {
  // Guards `running`; the condition variable is notified with it held.
  std::mutex mutex;
  std::condition_variable done;
  int running = 0;
};
Workers& workers() {
  // Never destroyed: a worker may finish after static objects are gone.
  static Workers* all = new Workers;
  return *all;
}

}  // namespace

// False when the time runs out first. True means the workers have finished, though answers they
// posted may still be waiting to be delivered.
bool WindowModel::waitForWorkers(std::chrono::milliseconds timeout) {
  std::unique_lock lock(workers().mutex);
  return workers().done.wait_for(lock, timeout, [] { return workers().running == 0; });
}

// `work` runs on the new thread and must not throw, as an exception leaving a thread ends the
// program; both callers turn failures into values. `deliver` runs wherever `post` runs it, and
// there it may touch the model.
template <class Result>
void WindowModel::runInBackground(std::function<Result()> work, std::function<void(WindowModel&, Result)> deliver) {
  std::weak_ptr<WindowModel> weak = weak_from_this();
  // Copied, because the worker may need it after the model has gone.
  Post post = post_;
  // Detached: a slow request must not hold up closing the window; what it
  // brings back is dropped once the model has gone.
  {
    std::lock_guard lock(workers().mutex);
    // Counted before the thread starts, so a wait that begins right after this call cannot miss
    // the worker.
    ++workers().running;
  }
  std::thread([work = std::move(work), deliver = std::move(deliver), weak, post]() mutable {
    {
      // Shared so that the posted function can be copied, as std::function requires, while the
      // result itself is moved out once.
      auto result = std::make_shared<Result>(work());
      post([weak, deliver, result] {
        if (auto self = weak.lock()) deliver(*self, std::move(*result));
      });
      // What the worker holds goes before it says it is done.
      work = nullptr;
      deliver = nullptr;
      post = nullptr;
    }
    std::lock_guard lock(workers().mutex);
    --workers().running;
    workers().done.notify_all();
  }).detach();
}

// State changes are announced here, after the fields are set; the listener may be unset.
void WindowModel::changed() {
  ++counts_.changes;
  if (listener_) listener_();
}

void WindowModel::reload() {
  ++counts_.reads;
  try {
    state_.snapshotPath = SnapshotFile::path().string();
    take(SnapshotFile::read());
    state_.snapshotError.reset();
  } catch (const std::exception& e) {
    // The failed read leaves the last good snapshot in place beside the error. Only a failure
    // before anything was loaded starts a fetch.
    state_.snapshotError = e.what();
    // The widgets show the fallback place for an unreadable snapshot, so the
    // preview is fetched all the same.
    if (!loaded_) {
      loaded_ = true;
      refresh();
    } else {
      changed();
    }
  }
}

void WindowModel::fileChanged() {
  // The watcher also reports this model's own writes. While the file still bears the stamp taken
  // after the last edit, there is nothing new to read, however many notices arrive.
  if (ownWrite_) {
    std::optional<SnapshotFile::Stamp> now;
    try {
      now = SnapshotFile::stamp();
    } catch (const std::exception&) {
    }
    // A stamp that could not be taken is empty and so differs from the kept one, which leads to a
    // reload.
    if (now == ownWrite_) return;
  }
  ownWrite_.reset();
  reload();
}

void WindowModel::take(SharedStore::Snapshot snapshot) {
  const SharedStore::Snapshot before = std::move(state_.snapshot);
  state_.snapshot = std::move(snapshot);
  // An error about a list that has changed since says nothing of the new one.
  if (!(before == state_.snapshot)) state_.editError.reset();
  // Only these two call for new forecasts. A change of unit alone ends in changed(), with the
  // forecasts kept.
  const bool placesChanged = before.places != state_.snapshot.places || before.selectedID != state_.snapshot.selectedID;
  if (!loaded_ || placesChanged) {
    loaded_ = true;
    // refresh() calls changed() itself, so the listener hears of the new snapshot on either
    // branch.
    refresh();
  } else {
    changed();
  }
}

void WindowModel::refresh() {
  // With two refreshes in a row the numbers are 1 and 2. Answer 1 finds the counter at 2 and is
  // dropped, and `fetching` stays true until answer 2 arrives.
  const std::size_t generation = ++fetchGeneration_;
  state_.fetching = true;
  changed();
  auto fetch = services_.fetch;
  runInBackground<std::optional<BriselEntry>>(
      [fetch]() -> std::optional<BriselEntry> {
        try {
          return fetch();
        } catch (...) {
          // An empty result means the fetch itself threw. The entry shown so far is then kept and
          // the fetch counts as failed.
          return std::nullopt;
        }
      },
      [generation](WindowModel& self, std::optional<BriselEntry> entry) {
        if (generation != self.fetchGeneration_) return;  // a newer fetch is on its way
        WindowState& s = self.state_;
        s.fetching = false;
        bool fresh = false;
        if (entry) {
          // One city with a forecast that is not stale is enough. An entry with none still
          // replaces the old one, so the reasons its cities give can be shown, but the time of the
          // last update stays.
          for (const auto& city : entry->cities) fresh = fresh || (city.forecast && !city.isStale);
          s.entry = std::move(entry);
          ++s.entryVersion;
        }
        s.fetchFailed = !fresh;
        if (fresh) s.updatedAt = platform::Clock::now();
        self.changed();
      });
}

void WindowModel::search(const std::string& text) {
  // Raised before the blank check, so clearing the field also discards a search that is still
  // running.
  const std::size_t generation = ++searchGeneration_;
  state_.query = text;
  state_.searchError.reset();
  if (blank(text)) {
    state_.results.clear();
    state_.searching = false;
    changed();
    return;
  }
  // Earlier results stay in the list while the new search runs; its outcome replaces them.
  state_.searching = true;
  changed();
  auto search = services_.search;
  runInBackground<SearchOutcome>(
      [search, text] {
        try {
          return SearchOutcome{search(text), std::nullopt};
        } catch (...) {
          return SearchOutcome{{}, searchFailure(std::current_exception())};
        }
      },
      [generation](WindowModel& self, SearchOutcome outcome) {
        if (generation != self.searchGeneration_) return;  // the user typed on
        WindowState& s = self.state_;
        s.searching = false;
        // A failed search brings an empty list, so old results do not stand beside the error.
        s.results = std::move(outcome.places);
        s.searchError = outcome.error;
        if (!s.searchError && s.results.empty()) s.searchError = platform::localized("No places found");
        self.changed();
      });
}

// `change` is applied through the file's update, not to the state, so the state follows only once
// the write has gone through. On failure the error is recorded and the snapshot shown stays as it
// was.
void WindowModel::edit(const std::function<void(SharedStore::Snapshot&)>& change,
                       const std::function<void()>& written) {
  ++counts_.reads;
  SharedStore::Snapshot result;
  try {
    result = SnapshotFile::update(change);
    // Remembered so that fileChanged() can tell this write from someone else's.
    ownWrite_ = SnapshotFile::stamp();
  } catch (const std::exception& e) {
    state_.editError = e.what();
    changed();
    return;
  }
  state_.snapshotError.reset();
  state_.editError.reset();
  // Runs before take() tells the listener, so that what it sets appears together with the new
  // list.
  if (written) written();
  take(std::move(result));
}

void WindowModel::add(std::size_t resultIndex) {
  // The index comes from a list that a newer search may have shortened.
  if (resultIndex >= state_.results.size()) return;
  const Place place = state_.results[resultIndex];
  edit([&](SharedStore::Snapshot& s) { Places::add(s, place); });
}

void WindowModel::select(const std::string& id) {
  edit([&](SharedStore::Snapshot& s) { Places::select(s, id); });
}

void WindowModel::moveUp(const std::string& id) {
  edit([&](SharedStore::Snapshot& s) {
    const std::size_t at = Places::find(s, id);
    // `at` counts from 0, so as a position it means one place up: the third place has at = 2 and
    // moves to position 2. The first stays where it is.
    if (at > 0) Places::move(s, id, at);  // positions are 1-based
  });
}

void WindowModel::moveDown(const std::string& id) {
  edit([&](SharedStore::Snapshot& s) {
    const std::size_t at = Places::find(s, id);
    // The next place's position counted from 1 is at + 2: the first of three has at = 0 and moves
    // to position 2. The last stays.
    if (at + 1 < s.places.size()) Places::move(s, id, at + 2);
  });
}

void WindowModel::remove(const std::string& id) {
  std::optional<WindowState::Removed> removed;
  edit(
      [&](SharedStore::Snapshot& s) {
        const std::size_t at = Places::find(s, id);
        // Recorded before the removal, while the index still points at the place, and from the
        // snapshot being edited rather than the one on show.
        removed = WindowState::Removed{s.places[at], at, s.selectedID == s.places[at].id()};
        Places::remove(s, id);
      },
      [&] { state_.removed = std::move(removed); });
}

void WindowModel::undo() {
  if (!state_.removed) return;
  // Copied first, because the offer is cleared before the edit that still needs it.
  const WindowState::Removed removed = *state_.removed;
  state_.removed.reset();
  edit([&](SharedStore::Snapshot& s) {
    Places::add(s, removed.place);
    // The list may have shrunk since. With index 3 remembered and 3 places after the add, min(3,
    // 2) + 1 gives position 3, the last one.
    Places::move(s, removed.place.id(), std::min(removed.index, s.places.size() - 1) + 1);
    if (removed.wasSelected) Places::select(s, removed.place.id());
  });
}

void WindowModel::forgetRemoved() {
  // Nothing to forget means no notice to the listener, so a late timer causes no redraw.
  if (!state_.removed) return;
  state_.removed.reset();
  changed();
}

void WindowModel::reset() {
  state_.removed.reset();
  try {
    SnapshotFile::reset(true);
    state_.editError.reset();
  } catch (const std::exception& e) {
    state_.editError = e.what();
  }
  // Read back whether or not the reset worked, so the state follows what the file holds.
  reload();
}

void WindowModel::setOffline(bool offline) {
  // Repeated reports of the same state are ignored. A real change only updates what is shown and
  // starts no fetch.
  if (offline == state_.offline) return;
  state_.offline = offline;
  changed();
}

void WindowModel::setUnit(TempUnit unit) {
  edit([&](SharedStore::Snapshot& s) { s.unit = unit; });
}

// Kept in memory only: no file is written and no forecast fetched.
void WindowModel::setNowFamily(ui::WidgetFamily family) {
  state_.nowFamily = family;
  changed();
}

void WindowModel::reloadDesktop() {
  if (takeDesktop()) changed();
}

// Returns whether anything differs from before, which lets a watcher's notice without news pass
// silently.
bool WindowModel::takeDesktop() {
  std::vector<wk::Placement> desktop;
  std::optional<std::string> unreadable;
  try {
    desktop = WidgetFile::read().widgets;
  } catch (const std::exception& e) {
    unreadable = e.what();
    // An unreadable record keeps the list last shown, with the reason beside it, instead of
    // showing an empty desktop.
    desktop = state_.desktop;
  }
  if (desktop == state_.desktop && unreadable == state_.desktopUnreadable) return false;
  // An error from an earlier add or remove is dropped once the list itself has changed.
  if (desktop != state_.desktop) state_.desktopError.reset();
  state_.desktop = std::move(desktop);
  state_.desktopUnreadable = std::move(unreadable);
  return true;
}

void WindowModel::addToDesktop(const std::string& widget, ui::WidgetFamily family) {
  bool offered = false;
  for (const auto& config : BriselWidgets().widgets)
    if (config.shortName() == widget)
      offered = std::find(config.supportedFamilies.begin(), config.supportedFamilies.end(), family) !=
                config.supportedFamilies.end();
  // An unknown widget, or a size it does not support, is ignored without an error. So is the
  // request when no service for placing was given.
  if (!offered || !services_.place) return;
  try {
    services_.place(widget, family);
    state_.desktopError.reset();
  } catch (const std::exception& e) {
    state_.desktopError = e.what();
  }
  takeDesktop();
  // Called whatever takeDesktop() answers, since the error may have changed even where the list
  // has not.
  changed();
}

void WindowModel::removeFromDesktop(std::size_t index) {
  if (index >= state_.desktop.size()) return;
  // The record may have changed since the list was shown: the widget goes
  // by its id, so another one that took its position stays.
  const int id = state_.desktop[index].id;
  try {
    // If the widget has already gone from the record, nothing matches and the other widgets are
    // kept.
    WidgetFile::update(
        [id](wk::Placements& all) { std::erase_if(all.widgets, [id](const wk::Placement& p) { return p.id == id; }); });
    state_.desktopError.reset();
  } catch (const std::exception& e) {
    state_.desktopError = e.what();
  }
  takeDesktop();
  changed();
}

}  // namespace brisel::app
