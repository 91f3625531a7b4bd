// What the window shows and does, apart from GTK: the saved snapshot, the
// place search, the forecasts behind the preview and the user's edits. Slow
// work (search, forecasts) runs on worker threads; its results come back
// through `post` on the window's thread, and results of a superseded request
// are dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/snapshot_file.hpp"
#include "model/entry.hpp"
#include "model/place.hpp"
#include "platform/foundation/date.hpp"
#include "platform/ui/environment.hpp"
#include "store/shared_store.hpp"
#include "widgets/forecast_memory.hpp"
#include "widgets/host/placements.hpp"

namespace brisel::app {

struct WindowState {
  SharedStore::Snapshot snapshot;
  // Why the snapshot cannot be read (the window then changes nothing), and
  // the file's path for the banner that offers to reset it.
  std::optional<std::string> snapshotError;
  std::string snapshotPath;

  // The place removed last, kept for a while to be put back where it stood.
  struct Removed {
    Place place;
    std::size_t index = 0;
    bool wasSelected = false;
  };
  std::optional<Removed> removed;

  std::string query;
  std::vector<Place> results;
  bool searching = false;
  std::optional<std::string> searchError;  // "no places found" included

  bool fetching = false;
  // The Cities widget's entry for the current snapshot; the Now widget shows
  // its first city.
  std::optional<BriselEntry> entry;
  std::size_t entryVersion = 0;             // counts the entries delivered
  std::optional<platform::Date> updatedAt;  // last fetch that brought a forecast
  bool fetchFailed = false;                 // the last fetch brought none
  bool offline = false;                     // the system knows of no network

  // Why the last edit failed, until the next one (or until the snapshot
  // changes under it, when it no longer applies).
  std::optional<std::string> editError;

  ui::WidgetFamily nowFamily = ui::WidgetFamily::systemMedium;

  // The widgets placed on the desktop, as their record lists them; why the
  // record cannot be read (it is then left alone), and why the last change
  // of it failed, until the next one or until the list changes under it.
  std::vector<wk::Placement> desktop;
  std::optional<std::string> desktopUnreadable;
  std::optional<std::string> desktopError;

  // The entries of the two widgets, in the snapshot's unit (which may have
  // changed since the fetch): the Now widget shows the first city.
  std::optional<BriselEntry> nowEntry() const;
  std::optional<BriselEntry> citiesEntry() const;
};

class WindowModel : public std::enable_shared_from_this<WindowModel> {
 public:
  // Runs a function on the window's thread, later.
  using Post = std::function<void(std::function<void()>)>;
  // The slow operations, run on worker threads; they may throw.
  struct Services {
    std::function<std::vector<Place>(const std::string&)> search;
    std::function<BriselEntry()> fetch;
    // Puts a widget ("now" or "cities") of a size it supports on the
    // desktop; throws when the record cannot be changed.
    std::function<void(const std::string& widget, ui::WidgetFamily family)> place;
  };

  // The real services: the geocoding search, the Cities provider (with a
  // memory of the last good forecasts), and the desktop widgets' record,
  // whose host is started when none runs.
  static Services liveServices();

  static std::shared_ptr<WindowModel> make(Post post, Services services);

  // Waits up to `timeout` for every model's workers to finish; whether they
  // did. Workers are detached (a slow request must not hold up closing the
  // window), so a process must not end its static objects under one still
  // running.
  static bool waitForWorkers(std::chrono::milliseconds timeout);

  const WindowState& state() const { return state_; }
  // Called after every change of the state.
  void onChange(std::function<void()> listener) { listener_ = std::move(listener); }

  // Reads the snapshot file again; fetches forecasts when the places the
  // widgets show changed (or nothing was fetched yet). A change of unit
  // alone needs no fetch: the entries are shown in the snapshot's unit.
  void reload();
  // The file changed on disk: reloads, unless the change is this model's
  // own last write, whose result it holds already.
  void fileChanged();
  // Fetches the forecasts again.
  void refresh();
  void search(const std::string& text);

  // Edits of the snapshot, each under its lock. A failure is kept in
  // `editError`; the file stays as it was.
  void add(std::size_t resultIndex);
  void select(const std::string& id);
  void moveUp(const std::string& id);
  void moveDown(const std::string& id);
  // Removes the place and keeps it in `removed` until `forgetRemoved` or
  // the next removal; `undo` puts it back at its position.
  void remove(const std::string& id);
  void undo();
  void forgetRemoved();
  void setUnit(TempUnit unit);
  // Moves an unreadable (or any) snapshot aside, as `places reset` does, and
  // starts from an empty one.
  void reset();
  void setOffline(bool offline);

  // How often the snapshot was read and the state changed, for the window's
  // cost figures.
  struct Counts {
    std::size_t reads = 0;
    std::size_t changes = 0;
  };
  const Counts& counts() const { return counts_; }

  void setNowFamily(ui::WidgetFamily family);

  // The desktop widgets: reads their record again (when it changed on
  // disk), places one (a widget or size that is not one does nothing) and
  // takes off the one at `index` of the list shown, whichever position it
  // stands at in the record by now.
  void reloadDesktop();
  void addToDesktop(const std::string& widget, ui::WidgetFamily family);
  void removeFromDesktop(std::size_t index);

 private:
  WindowModel(Post post, Services services) : post_(std::move(post)), services_(std::move(services)) {}
  // Writes a change under the lock and shows its result; no second read.
  // `written` runs once the change is in the file, before it shows.
  void edit(const std::function<void(SharedStore::Snapshot&)>& change, const std::function<void()>& written = nullptr);
  // Takes in a snapshot, fetching when its places changed.
  void take(SharedStore::Snapshot snapshot);
  void changed();
  // Reads the desktop widgets' record into the state; whether it changed.
  bool takeDesktop();
  // Runs `work` on a worker thread and `deliver` with its result on the
  // window's thread, as long as the model is alive.
  template <class Result>
  void runInBackground(std::function<Result()> work, std::function<void(WindowModel&, Result)> deliver);

  Post post_;
  Services services_;
  WindowState state_;
  std::function<void()> listener_;
  std::size_t searchGeneration_ = 0;
  std::size_t fetchGeneration_ = 0;
  bool loaded_ = false;
  std::optional<SnapshotFile::Stamp> ownWrite_;
  Counts counts_;
};

// The card's texts: "Updated 10:20", "Forecasts unavailable", the offline
// notice, or empty.
std::string forecastStatus(const WindowState& state);

}  // namespace brisel::app
