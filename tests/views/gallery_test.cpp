/*
 * Runs the program's gallery command as a separate process and checks the exit status and the
 * files it leaves on disk. Each test hands it a temporary folder, as the cache folder or through
 * --out, and looks for pictures and JSON trees at the paths the command is expected to write.
 * Where a run should succeed, a fixed --now makes the contents of the trees predictable.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

namespace fs = std::filesystem;

// `brisel gallery` with `args`; its exit status.
int run(const std::vector<std::string>& args) {
  std::vector<std::string> all{"gallery"};
  all.insert(all.end(), args.begin(), args.end());
  return testing::runProcess(BRISEL_BINARY, all).status;
}

TEST(Gallery, EveryWidgetFamilyModeAndAppearanceWithItsTree) {
  testing::TempDir dir;
  // No --out: the user's cache folder.
  testing::ScopedEnv cache("XDG_CACHE_HOME", dir.path().string());
  ASSERT_EQ(run({"--now", "2026-12-16T09:20:00Z"}), 0);
  fs::path out = dir.path() / "brisel" / "gallery";
  int pictures = 0;
  for (const char* widget : {"now", "cities"}) {
    for (const char* family : {"small", "medium", "large"}) {
      if (std::string(widget) == "cities" && std::string(family) == "small") continue;
      for (const char* mode : {"fullColor", "accented", "vibrant"}) {
        for (const char* appearance : {"light", "dark"}) {
          fs::path png = out / widget / family / (std::string(mode) + "-" + appearance + ".png");
          EXPECT_TRUE(fs::exists(png)) << png;
          // Legibility layers are written on request alone, so a plain run must leave none.
          // replace_extension changes the path it is called on, hence the copies of png.
          EXPECT_FALSE(fs::exists(fs::path(png).replace_extension(".legibility.png"))) << png;
          auto tree = nlohmann::json::parse(testing::readText(fs::path(png).replace_extension(".tree.json")));
          EXPECT_EQ(tree["mode"], mode);
          EXPECT_EQ(tree["appearance"], appearance);
          ++pictures;
        }
      }
    }
  }
  // Five widget and family pairs, as cities has no small one, times three modes times two
  // appearances: 5 × 3 × 2 = 30.
  EXPECT_EQ(pictures, 30);
  EXPECT_FALSE(fs::exists(out / "cities" / "small"));
  EXPECT_TRUE(fs::exists(out / "gallery.png"));
  auto now = nlohmann::json::parse(testing::readText(out / "now" / "small" / "fullColor-light.tree.json"));
  EXPECT_EQ(now["tapURL"], "brisel://place?id=47.269,11.404");
  EXPECT_EQ(now["background"]["kind"], "partlyCloudy");
  auto cities = nlohmann::json::parse(testing::readText(out / "cities" / "large" / "fullColor-dark.tree.json"));
  // The tree is not const, so operator[] gives null for a missing key too; either form passes.
  EXPECT_TRUE(cities["tapURL"].is_null());
  EXPECT_NE(cities.dump().find("Tokyo"), std::string::npos);
}

TEST(Gallery, WritesEachPicturesLegibilityLayerWhenAsked) {
  testing::TempDir dir;
  ASSERT_EQ(run({"--out", dir.path().string(), "--now", "2026-12-16T09:20:00Z", "--widget", "now", "--family", "medium",
                 "--legibility"}),
            0);
  for (const char* mode : {"fullColor", "accented", "vibrant"})
    for (const char* appearance : {"light", "dark"}) {
      const fs::path png = dir.path() / "now" / "medium" / (std::string(mode) + "-" + appearance + ".png");
      EXPECT_TRUE(fs::exists(fs::path(png).replace_extension(".legibility.png"))) << png;
    }
}

TEST(Gallery, RejectsAMalformedClock) {
  testing::TempDir dir;
  // A clock that cannot be read must end in status 2 and leave no output at all.
  EXPECT_EQ(run({"--out", dir.path().string(), "--now", "yesterday"}), 2);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace brisel
