/*
 * Checks how a snapshot of places, selected ID and unit is kept in a file for an app group, and
 * how links to places are built and parsed. The fixture names a group in a property list and
 * points XDG_DATA_HOME at a temporary folder, so that saving and loading meet at one known path.
 * Tests either write raw text there and load it, or save a snapshot and read it back. Unusable
 * input shows up as an empty result or an unchanged file, not as an exception. The link test at
 * the end touches no files and needs no fixture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include "model/entry.hpp"
#include "platform/foundation/bundle.hpp"
#include "platform/foundation/files.hpp"
#include "store/shared_store.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// A temporary XDG_DATA_HOME and a property list naming the group.
class SharedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writePlist("group.test.brisel");
    data_ = std::make_unique<ScopedEnv>("XDG_DATA_HOME", dir_.path().string());
  }
  // The property list path is held by platform::bundle, not by the fixture, so it would otherwise
  // carry over into the next test in this process.
  void TearDown() override { platform::bundle::setInfoPlistPath({}); }

  void writePlist(const std::string& group) {
    testing::writeText(dir_.path() / "Info.plist",
                       "<plist><dict><key>BriselAppGroup</key><string>" + group + "</string></dict></plist>");
    // Set again on each call, so a test that pointed the path elsewhere comes back to this file;
    // NoGroupMeansNoFile relies on that.
    platform::bundle::setInfoPlistPath(dir_.path() / "Info.plist");
  }
  // Spelled out by hand instead of asking SharedStore::fileURL(), so a store that looked in
  // another place would fail the tests.
  std::filesystem::path snapshotPath() const { return dir_.path() / "group.test.brisel" / "shared.json"; }
  void writeSnapshot(const std::string& text) { testing::writeText(snapshotPath(), text); }

  TempDir dir_;
  // Declared after dir_ and so destroyed before it: the variable's guard ends while the folder
  // object still exists.
  std::unique_ptr<ScopedEnv> data_;
};

// The fallback place exactly as save() writes it. One test compares the file's text with this, so
// key order, spacing and digits all matter.
const char* kPlace =
    R"({"name":"Innsbruck","region":"Tyrol","country":"Austria","latitude":47.2692,"longitude":11.4041,"isCurrentLocation":false})";

TEST_F(SharedStoreTest, LoadsAValidSnapshotInAnyKeyOrder) {
  // The keys stand in the reverse of the saved order, and the unknown key "future" must be ignored
  // rather than refused.
  writeSnapshot(std::string(R"({"unit":"fahrenheit","future":1,"selectedID":"47.269,11.404","places":[)") + kPlace +
                "]}");
  auto snapshot = SharedStore::load();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->places, std::vector<Place>{WidgetDefaults::fallbackPlace()});
  EXPECT_EQ(snapshot->selectedID, "47.269,11.404");
  EXPECT_EQ(snapshot->unit, TempUnit::fahrenheit);
}

// Null and a missing key mean the same here, whereas a value of the wrong type, such as the 3 in
// the next test, refuses the whole file.
TEST_F(SharedStoreTest, SelectedIDMissingOrNullIsAbsent) {
  for (const char* text :
       {R"({"places":[],"unit":"celsius"})", R"({"places":[],"selectedID":null,"unit":"celsius"})"}) {
    writeSnapshot(text);
    auto snapshot = SharedStore::load();
    ASSERT_TRUE(snapshot) << text;
    EXPECT_FALSE(snapshot->selectedID);
  }
}

// Loading is all or nothing: a single unusable place, here one without isCurrentLocation, costs
// the sound place beside it too.
TEST_F(SharedStoreTest, BadFilesLoadAsNothing) {
  std::string place = kPlace;
  const std::string cases[] = {
      "",
      "not json",
      R"({"places":[)" + place,            // truncated
      R"([])",                             // wrong shape
      R"({"unit":"celsius"})",             // no places
      R"({"places":[]})",                  // no unit
      R"({"places":[],"unit":"kelvin"})",  // unknown unit
      R"({"places":[],"unit":null})",
      R"({"places":{},"unit":"celsius"})",
      R"({"places":[],"selectedID":3,"unit":"celsius"})",
      R"({"places":[)" + place + R"(,{"name":"X","latitude":1,"longitude":2}],"unit":"celsius"})",  // one bad place
      std::string("\xff\xfe{}"),
  };
  for (const auto& text : cases) {
    writeSnapshot(text);
    EXPECT_FALSE(SharedStore::load()) << text;
  }
  // With the file gone, load() gives the same empty result as for a bad one.
  std::filesystem::remove(snapshotPath());
  EXPECT_FALSE(SharedStore::load());
}

TEST_F(SharedStoreTest, NoGroupMeansNoFile) {
  platform::bundle::setInfoPlistPath(dir_.path() / "missing.plist");
  EXPECT_FALSE(SharedStore::groupID());
  EXPECT_FALSE(SharedStore::load());
  SharedStore::save(SharedStore::Snapshot{{}, std::nullopt, TempUnit::celsius});  // no crash, nothing written
  // A group name that would climb out of the data folder yields no path at all.
  writePlist("../escape");
  EXPECT_FALSE(SharedStore::fileURL());
}

TEST_F(SharedStoreTest, SaveWritesCompactJSONAndRoundTrips) {
  SharedStore::Snapshot snapshot{{WidgetDefaults::fallbackPlace()}, std::nullopt, TempUnit::celsius};
  SharedStore::save(snapshot);
  // The absent selectedID is left out of the text, not written as null.
  EXPECT_EQ(testing::readText(snapshotPath()), std::string(R"({"places":[)") + kPlace + R"(],"unit":"celsius"})");
  EXPECT_EQ(SharedStore::load(), snapshot);

  snapshot.selectedID = "current";
  // Covers the optional parts the first round trip missed: a selected ID, and a place without
  // region or country.
  snapshot.places.push_back(Place{"Here", std::nullopt, std::nullopt, 1, 2, true});
  SharedStore::save(snapshot);
  EXPECT_EQ(SharedStore::load(), snapshot);
}

TEST_F(SharedStoreTest, UnencodableSnapshotLeavesTheOldFile) {
  SharedStore::Snapshot good{{WidgetDefaults::fallbackPlace()}, std::nullopt, TempUnit::celsius};
  SharedStore::save(good);
  SharedStore::Snapshot bad = good;
  // JSON has no way to write NaN, so encoding fails. save() returns nothing, so the proof is that
  // the earlier snapshot still loads.
  bad.places[0].latitude = std::numeric_limits<double>::quiet_NaN();
  SharedStore::save(bad);
  EXPECT_EQ(SharedStore::load(), good);
}

// The result tells whether the snapshot was written, and errno tells the kinds of failure apart: 0
// when it could not be encoded or there is no group, non-zero when the file system refused.
TEST_F(SharedStoreTest, TrySaveReportsWhatSaveSwallows) {
  SharedStore::Snapshot good{{WidgetDefaults::fallbackPlace()}, std::nullopt, TempUnit::celsius};
  EXPECT_TRUE(SharedStore::trySave(good));
  EXPECT_EQ(SharedStore::load(), good);

  SharedStore::Snapshot bad = good;
  bad.places[0].latitude = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(SharedStore::trySave(bad));
  EXPECT_EQ(errno, 0);

  // A folder where the file should be: the rename fails and says why.
  std::filesystem::remove(snapshotPath());
  std::filesystem::create_directories(snapshotPath() / "inside");
  EXPECT_FALSE(SharedStore::trySave(good));
  EXPECT_NE(errno, 0);

  platform::bundle::setInfoPlistPath(dir_.path() / "missing.plist");
  EXPECT_FALSE(SharedStore::trySave(good));
  // The failed rename above left errno non-zero, so 0 here also shows that an old value is not
  // passed on.
  EXPECT_EQ(errno, 0);
}

TEST_F(SharedStoreTest, ConcurrentReaderSeesOldOrNewNeverAMixture) {
  // Two snapshots of very different sizes: a torn read would fail to decode
  // or decode to something else.
  SharedStore::Snapshot small{{WidgetDefaults::fallbackPlace()}, std::nullopt, TempUnit::celsius};
  SharedStore::Snapshot large{{}, "current", TempUnit::fahrenheit};
  // As many places as a snapshot may hold.
  for (std::size_t i = 0; i < SharedStore::maxPlaces; ++i)
    large.places.push_back(
        Place{"Place " + std::to_string(i), "Region", "Country", double(i) * 0.01, -double(i) * 0.01, false});
  // Saved before the writer starts, so the first load() already has a file to find.
  SharedStore::save(small);

  std::atomic<bool> done{false};
  std::thread writer([&] {
    // Even rounds write the large snapshot and odd ones the small, so each save changes the
    // content; round 59 leaves the small one.
    for (int i = 0; i < 60; ++i) SharedStore::save(i % 2 ? small : large);
    done = true;
  });
  int reads = 0, failures = 0;
  while (!done) {
    auto loaded = SharedStore::load();
    ++reads;
    // Counted instead of asserted: a fatal assertion would return from the test before join(), and
    // destroying a thread that is still joinable ends the program.
    if (!loaded || (*loaded != small && *loaded != large)) ++failures;
  }
  writer.join();
  // Had the writer finished before the first read, zero failures would prove nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(failures, 0);
}

TEST(DeepLinks, BuildAndParse) {
  // The ID is the coordinates to three decimals, so 47.2692 and 11.4041 give 47.269,11.404. A
  // place marked as the current location gets "current" instead.
  EXPECT_EQ(SharedStore::url(WidgetDefaults::fallbackPlace()), "brisel://place?id=47.269,11.404");
  EXPECT_EQ(SharedStore::url(Place{"Here", std::nullopt, std::nullopt, 1, 2, true}), "brisel://place?id=current");
  EXPECT_EQ(SharedStore::placeID("brisel://place?id=47.269,11.404"), "47.269,11.404");

  struct Case {
    const char* url;
    std::optional<std::string> id;
  } cases[] = {
      {"BRISEL://place?id=x", std::nullopt},
      {"brisel://city?id=x", std::nullopt},
      {"brisel://place", std::nullopt},
      {"brisel://place?ID=x", std::nullopt},
      {"brisel://place?x=1&id=a&id=b", "a"},
      {"brisel://place?id", std::nullopt},
      {"brisel://place?id=", ""},
      {"brisel:place?id=x", std::nullopt},
      {"place?id=x", std::nullopt},
      {"brisel://place?id=a%26b%3Dc", "a&b=c"},
      {"brisel://place?id=%zz", std::nullopt},
      {"", std::nullopt},
  };
  // Scheme and key are matched by case, and the first of two ids wins. A bare "id" gives nothing,
  // while "id=" gives an empty string. Escapes are decoded after the query is split, so a%26b%3Dc
  // becomes a&b=c instead of being cut at the "&"; a malformed escape such as %zz refuses the
  // link.
  for (const auto& c : cases) EXPECT_EQ(SharedStore::placeID(c.url), c.id) << c.url;
}

}  // namespace
}  // namespace brisel
