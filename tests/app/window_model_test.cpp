// The window's model without GTK: slow work on worker threads delivered
// through a queue the test drains, and every edit checked in the snapshot
// file of a temporary data folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>

#include "app/desktop/widget_file.hpp"
#include "app/snapshot_file.hpp"
#include "app/window_model.hpp"
#include "app/window_view.hpp"
#include "brisel/config.hpp"
#include "platform/foundation/clock.hpp"
#include "platform/foundation/http.hpp"
#include "platform/foundation/json.hpp"
#include "service/open_meteo.hpp"
#include "support/support.hpp"

namespace brisel::app {
namespace {

using namespace std::chrono_literals;

// What worker threads hand back to the window's thread, run when the test says.
class Mailbox {
 public:
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    arrived_.notify_all();
  }
  // Runs deliveries until `done` holds; false when none came for 5 s.
  bool runUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, 5s, [&] { return !queue_.empty(); })) return false;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
      ++delivered_;
    }
    return true;
  }
  int delivered() const { return delivered_; }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> queue_;
  int delivered_ = 0;
};

Place place(const std::string& name, double lat, double lon) {
  return Place{name, std::nullopt, std::nullopt, lat, lon, false};
}

BriselEntry entryFor(std::vector<Place> places, bool withForecast, bool stale = false) {
  BriselEntry entry{platform::Clock::now(), {}, TempUnit::celsius, false};
  const BriselEntry sample = BriselEntry::sample(false);
  for (auto& p : places)
    entry.cities.push_back(PlaceWeather{p, withForecast ? sample.cities[0].forecast : std::nullopt, stale});
  return entry;
}

class WindowModelTest : public ::testing::Test {
 protected:
  // No worker may outlive the test: the process would end under it.
  void TearDown() override { EXPECT_TRUE(WindowModel::waitForWorkers(10s)); }

  std::shared_ptr<WindowModel> make(WindowModel::Services services) {
    // Workers are detached and may post after the test has ended, so the
    // mailbox they post to lives as long as the last of them.
    auto model = WindowModel::make([mailbox = mailbox_](std::function<void()> w) { mailbox->post(std::move(w)); },
                                   std::move(services));
    model->onChange([this] { ++changes_; });
    return model;
  }
  WindowModel::Services services() {
    return {[](const std::string& q) {
              return std::vector<Place>{place(q, 1, 2), place(q + " 2", 3, 4)};
            },
            [] { return entryFor({place("X", 1, 2)}, true); },
            // What placing a widget leaves in the record, without starting
            // a desktop host.
            [this](const std::string& widget, ui::WidgetFamily family) {
              placed_.emplace_back(widget, family);
              WidgetFile::update([&](wk::Placements& all) {
                wk::Placement p;
                p.id = all.nextID();
                p.kind = widget;
                p.family = family;
                all.widgets.push_back(p);
              });
            }};
  }
  // A model whose first fetch has come back.
  std::shared_ptr<WindowModel> loaded(WindowModel::Services s) {
    auto model = make(std::move(s));
    model->reload();
    EXPECT_TRUE(mailbox_->runUntil([&] { return !model->state().fetching; }));
    return model;
  }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    for (const auto& p : SnapshotFile::read().places) out.push_back(p.id());
    return out;
  }

  testing::TempDir dir_;
  testing::ScopedEnv data_{"XDG_DATA_HOME", (dir_.path() / "data").string()};
  testing::ScopedEnv config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  std::vector<std::pair<std::string, ui::WidgetFamily>> placed_;
  std::shared_ptr<Mailbox> mailbox_ = std::make_shared<Mailbox>();
  int changes_ = 0;
};

TEST_F(WindowModelTest, EditsGoToTheSnapshotFile) {
  auto model = loaded(services());
  model->search("Graz");
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().searching; }));
  model->add(0);
  model->add(1);
  model->add(7);  // no such result: nothing happens
  EXPECT_EQ(ids(), (std::vector<std::string>{"1.000,2.000", "3.000,4.000"}));
  EXPECT_EQ(SnapshotFile::read().selectedID, "1.000,2.000");

  model->moveUp("1.000,2.000");    // already first
  model->moveDown("3.000,4.000");  // already last
  EXPECT_EQ(ids(), (std::vector<std::string>{"1.000,2.000", "3.000,4.000"}));
  model->moveDown("1.000,2.000");
  EXPECT_EQ(ids(), (std::vector<std::string>{"3.000,4.000", "1.000,2.000"}));
  model->moveUp("1.000,2.000");
  EXPECT_EQ(ids(), (std::vector<std::string>{"1.000,2.000", "3.000,4.000"}));

  model->select("3.000,4.000");
  model->setUnit(TempUnit::fahrenheit);
  model->remove("3.000,4.000");
  const auto saved = SnapshotFile::read();
  EXPECT_EQ(ids(), (std::vector<std::string>{"1.000,2.000"}));
  EXPECT_EQ(saved.selectedID, "1.000,2.000");
  EXPECT_EQ(saved.unit, TempUnit::fahrenheit);
  EXPECT_EQ(model->state().snapshot, saved);  // the window shows what is on disk
  EXPECT_FALSE(model->state().editError);

  model->add(0);  // the same place again
  EXPECT_TRUE(model->state().editError);
  EXPECT_EQ(ids(), (std::vector<std::string>{"1.000,2.000"}));
}

TEST_F(WindowModelTest, AnUnreadableSnapshotIsShownAndNeverOverwritten) {
  const auto file = SnapshotFile::path();
  testing::writeText(file, "{not json");
  auto model = loaded(services());
  EXPECT_TRUE(model->state().snapshotError);
  model->setUnit(TempUnit::fahrenheit);
  EXPECT_TRUE(model->state().editError);
  EXPECT_EQ(testing::readText(file), "{not json");
}

TEST_F(WindowModelTest, SearchFailuresSayWhoseFaultAndNothingFoundIsOneToo) {
  struct Case {
    std::function<std::vector<Place>()> search;
    std::string status;
  };
  const std::vector<Case> cases = {
      {[]() -> std::vector<Place> {
         throw platform::http::TransportError(platform::http::TransportError::Kind::cannotConnect, "u", "refused");
       },
       "Search service unreachable"},
      {[]() -> std::vector<Place> { throw OpenMeteo::Failure(OpenMeteo::Failure::badResponse, 503); },
       "Search failed: HTTP 503"},
      {[]() -> std::vector<Place> { throw platform::json::DecodingError("results", "not a list"); },
       "Search answer unreadable"},
      {[]() -> std::vector<Place> { return {}; }, "No places found"},
  };
  for (const auto& c : cases) {
    auto s = services();
    s.search = [&c](const std::string&) { return c.search(); };
    auto model = make(s);
    model->search("Atlantis");
    ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().searching; }));
    EXPECT_EQ(model->state().searchError, c.status);
    EXPECT_TRUE(model->state().results.empty());
  }
}

// Typing on supersedes a search that is still under way: its late answer
// must not replace the newer results; clearing the field drops them all.
TEST_F(WindowModelTest, ALateAnswerToAnOlderSearchIsDropped) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto s = services();
  s.search = [released](const std::string& q) {
    if (q == "Li") released.wait();
    return std::vector<Place>{place(q, 1, 2)};
  };
  auto model = make(s);
  model->search("Li");
  model->search("Lisbon");
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().searching; }));
  release.set_value();
  ASSERT_TRUE(mailbox_->runUntil([&] { return mailbox_->delivered() == 2; }));  // the slow answer, dropped
  ASSERT_EQ(model->state().results.size(), 1u);
  EXPECT_EQ(model->state().results[0].name, "Lisbon");
  model->search("  ");
  EXPECT_TRUE(model->state().results.empty());
  EXPECT_FALSE(model->state().searching);
}

TEST_F(WindowModelTest, ForecastStatusFollowsWhatTheFetchBrought) {
  struct Case {
    std::function<BriselEntry()> fetch;
    bool failed;
    std::string says = "Forecasts unavailable";
  };
  auto failedWith = [](bool kept) {
    BriselEntry entry = entryFor({place("X", 1, 2)}, kept, kept);
    entry.cities[0].failure = "the service answered with status 503";
    return entry;
  };
  const std::vector<Case> cases = {
      {[] { return entryFor({place("X", 1, 2)}, true); }, false},
      {[] { return entryFor({place("X", 1, 2)}, false); }, true},
      {[] { return entryFor({place("X", 1, 2)}, true, true); }, true},  // only a kept forecast
      {[]() -> BriselEntry { throw std::runtime_error("no"); }, true},
      // A fetch that says why it failed: the window says it too.
      {[&] { return failedWith(false); }, true, "Forecast unavailable: the service answered with status 503"},
      {[&] { return failedWith(true); }, true, "Forecast unavailable: the service answered with status 503"},
  };
  for (const auto& c : cases) {
    auto s = services();
    s.fetch = c.fetch;
    auto model = loaded(s);
    EXPECT_EQ(model->state().fetchFailed, c.failed);
    const std::string status = forecastStatus(model->state());
    if (c.failed)
      EXPECT_EQ(status, c.says);
    else
      EXPECT_EQ(status.rfind("Updated ", 0), 0u) << status;
  }
  // The service asked to wait: the window says until when (TZ=UTC, en_US).
  auto s = services();
  s.fetch = [] {
    auto entry = entryFor({place("X", 1, 2)}, false);
    entry.retryAt = platform::Date::since1970(1797379200 + 10 * 3600 + 42 * 60);
    return entry;
  };
  EXPECT_EQ(forecastStatus(loaded(s)->state()), "The forecast service is busy; trying again at 10:42\u202fAM");
}

TEST_F(WindowModelTest, FetchesAgainOnlyWhenThePlacesChanged) {
  std::atomic<int> fetches = 0;
  auto s = services();
  s.fetch = [&] {
    ++fetches;
    return entryFor({place("A", 1, 2), place("B", 3, 4)}, true);
  };
  auto model = loaded(s);
  EXPECT_EQ(fetches, 1);
  model->reload();  // nothing changed
  EXPECT_FALSE(model->state().fetching);
  // The entries are shown in the snapshot's unit: a new unit needs no fetch.
  SnapshotFile::update([](SharedStore::Snapshot& snap) { snap.unit = TempUnit::fahrenheit; });
  model->reload();
  EXPECT_FALSE(model->state().fetching);
  EXPECT_EQ(model->state().nowEntry()->unit, TempUnit::fahrenheit);
  SnapshotFile::update([](SharedStore::Snapshot& snap) { snap.places.push_back(place("C", 5, 6)); });
  model->reload();
  EXPECT_TRUE(model->state().fetching);
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().fetching; }));
  EXPECT_EQ(fetches, 2);

  // The Now widget shows the first city, both in the snapshot's unit.
  EXPECT_EQ(model->state().nowEntry()->cities.size(), 1u);
  EXPECT_EQ(model->state().citiesEntry()->cities.size(), 2u);
  EXPECT_EQ(model->state().nowEntry()->unit, TempUnit::fahrenheit);
}

// A click is one locked write, shown from what was written: no second read
// of the file, one change for the window to draw; the file watcher's news of
// that same write is no news. A write by someone else is read.
TEST_F(WindowModelTest, AnEditCostsOneReadAndOneChangeAndItsEchoNothing) {
  auto model = loaded(services());
  model->search("Graz");
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().searching; }));
  model->add(0);
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().fetching; }));
  model->add(1);
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().fetching; }));

  struct Case {
    const char* edit;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"select", [&] { model->select("3.000,4.000"); }},
      {"unit", [&] { model->setUnit(TempUnit::fahrenheit); }},
  };
  for (const auto& c : cases) {
    const auto before = model->counts();
    const int changes = changes_;
    c.run();
    EXPECT_EQ(model->counts().reads, before.reads + 1) << c.edit;
    EXPECT_EQ(changes_, changes + 1) << c.edit;
    model->fileChanged();  // the echo of that write
    EXPECT_EQ(model->counts().reads, before.reads + 1) << c.edit;
    EXPECT_EQ(changes_, changes + 1) << c.edit;
  }
  SnapshotFile::update([](SharedStore::Snapshot& snap) { snap.unit = TempUnit::celsius; });
  const auto before = model->counts();
  model->fileChanged();
  EXPECT_EQ(model->counts().reads, before.reads + 1);
  EXPECT_EQ(model->state().snapshot.unit, TempUnit::celsius);
}

// Undo puts a removed place back where it stood, selected when it was;
// the chance goes with the next removal or when forgotten.
TEST_F(WindowModelTest, UndoPutsARemovedPlaceBackWhereItStood) {
  SnapshotFile::update([](SharedStore::Snapshot& snap) {
    snap.places = {place("A", 1, 2), place("B", 3, 4), place("C", 5, 6)};
    snap.selectedID = "3.000,4.000";
  });
  auto model = loaded(services());
  const std::vector<std::string> all{"1.000,2.000", "3.000,4.000", "5.000,6.000"};
  struct Case {
    std::string id;
    std::size_t index;
  };
  for (const Case& c : std::vector<Case>{{"1.000,2.000", 0}, {"3.000,4.000", 1}, {"5.000,6.000", 2}}) {
    model->remove(c.id);
    ASSERT_TRUE(model->state().removed) << c.id;
    EXPECT_EQ(model->state().removed->index, c.index);
    EXPECT_EQ(ids().size(), 2u);
    model->undo();
    EXPECT_FALSE(model->state().removed);
    EXPECT_EQ(ids(), all) << c.id;
    EXPECT_EQ(SnapshotFile::read().selectedID, "3.000,4.000") << c.id;
  }
  model->remove("1.000,2.000");
  model->forgetRemoved();
  model->undo();  // nothing left to undo
  EXPECT_EQ(ids(), (std::vector<std::string>{"3.000,4.000", "5.000,6.000"}));
}

// Reset from the window does what `places reset` does, and leaves a valid
// empty snapshot behind, so the window can be used at once.
TEST_F(WindowModelTest, ResetKeepsABrokenSnapshotAsABackupAndStartsEmpty) {
  const auto file = SnapshotFile::path();
  testing::writeText(file, "{not json");
  auto model = loaded(services());
  ASSERT_TRUE(model->state().snapshotError);
  EXPECT_EQ(model->state().snapshotPath, file.string());
  model->reset();
  EXPECT_FALSE(model->state().snapshotError);
  EXPECT_EQ(SharedStore::decode(testing::readText(file)), (SharedStore::Snapshot{{}, std::nullopt, TempUnit::celsius}));
  int backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    if (entry.path().filename().string().rfind("shared.json.broken-", 0) == 0) {
      ++backups;
      EXPECT_EQ(testing::readText(entry.path()), "{not json");
    }
  EXPECT_EQ(backups, 1);
}

// A failed change is shown until the snapshot changes under it.
TEST_F(WindowModelTest, AFailedChangeShowsUntilItNoLongerApplies) {
  auto model = loaded(services());
  model->search("Graz");
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().searching; }));
  model->add(0);
  model->add(0);  // saved already
  ASSERT_TRUE(model->state().editError);
  model->fileChanged();  // nothing changed since
  EXPECT_TRUE(model->state().editError);
  SnapshotFile::update([](SharedStore::Snapshot& snap) { snap.places.clear(); });
  model->fileChanged();
  EXPECT_FALSE(model->state().editError);
  ASSERT_TRUE(mailbox_->runUntil([&] { return !model->state().fetching; }));
}

TEST_F(WindowModelTest, OfflineSaysSoPlainly) {
  auto s = services();
  s.fetch = []() -> BriselEntry { throw std::runtime_error("no route"); };
  auto model = loaded(s);
  model->setOffline(true);
  EXPECT_EQ(forecastStatus(model->state()), "Offline — can't reach the forecast service");
  model->setOffline(false);
  EXPECT_EQ(forecastStatus(model->state()), "Forecasts unavailable");
}

std::vector<std::string> kinds(const std::vector<wk::Placement>& widgets) {
  std::vector<std::string> out;
  for (const auto& w : widgets) out.push_back(w.kind + "/" + familyName(w.family));
  return out;
}

TEST_F(WindowModelTest, PlacesAndRemovesDesktopWidgetsInTheirRecord) {
  auto model = loaded(services());
  model->reloadDesktop();
  EXPECT_TRUE(model->state().desktop.empty());
  EXPECT_FALSE(model->state().desktopUnreadable);  // no record yet is none placed

  model->addToDesktop("now", ui::WidgetFamily::systemSmall);
  model->addToDesktop("cities", ui::WidgetFamily::systemLarge);
  // Not a widget, or a size the widget does not come in: nothing is placed.
  model->addToDesktop("radar", ui::WidgetFamily::systemMedium);
  model->addToDesktop("cities", ui::WidgetFamily::systemSmall);
  model->addToDesktop("now", ui::WidgetFamily::accessoryCircular);
  EXPECT_EQ(placed_.size(), 2u);
  EXPECT_EQ(kinds(model->state().desktop), (std::vector<std::string>{"now/small", "cities/large"}));
  EXPECT_EQ(kinds(WidgetFile::read().widgets), kinds(model->state().desktop));

  // Another process takes the Now widget off; the window has not looked
  // yet. Position 1 of the list it shows is the Cities widget, and that
  // is the one that goes, not whatever stands there in the record now.
  WidgetFile::update([](wk::Placements& all) { all.widgets.erase(all.widgets.begin()); });
  model->removeFromDesktop(1);
  EXPECT_TRUE(WidgetFile::read().widgets.empty());
  EXPECT_TRUE(model->state().desktop.empty());
  EXPECT_FALSE(model->state().desktopError);
  model->removeFromDesktop(0);  // nothing left to remove
  EXPECT_TRUE(WidgetFile::read().widgets.empty());
}

TEST_F(WindowModelTest, AnUnreadableDesktopRecordIsShownAndLeftAlone) {
  auto model = loaded(services());
  model->addToDesktop("now", ui::WidgetFamily::systemMedium);
  ASSERT_EQ(model->state().desktop.size(), 1u);
  const std::string broken = "{\"widgets\":[{\"id\":1,\"kind\":\"now\"";
  testing::writeText(WidgetFile::path(), broken);
  model->reloadDesktop();
  ASSERT_TRUE(model->state().desktopUnreadable);
  EXPECT_NE(model->state().desktopUnreadable->find(WidgetFile::path().string()), std::string::npos);
  // The list the window showed stays, and neither removing from it nor
  // placing another touches the file.
  EXPECT_EQ(model->state().desktop.size(), 1u);
  model->removeFromDesktop(0);
  EXPECT_TRUE(model->state().desktopError);
  model->addToDesktop("cities", ui::WidgetFamily::systemMedium);
  EXPECT_TRUE(model->state().desktopError);
  EXPECT_EQ(testing::readText(WidgetFile::path()), broken);

  // Mended by hand: the list follows and the failure no longer applies.
  testing::writeText(WidgetFile::path(), "{\"widgets\":[]}");
  model->reloadDesktop();
  EXPECT_FALSE(model->state().desktopUnreadable);
  EXPECT_FALSE(model->state().desktopError);
  EXPECT_TRUE(model->state().desktop.empty());
}

}  // namespace
}  // namespace brisel::app
