// `cmake --install` into a temporary prefix: the program, its desktop entry
// (the brisel:// handler) and its icon land where the desktop looks for them,
// and the installed program runs from there.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

namespace fs = std::filesystem;

TEST(AppInstall, PutsProgramDesktopEntryAndIconInPlace) {
  testing::TempDir dir;
  fs::path prefix = dir.path() / "prefix";
  auto install =
      testing::runProcess(BRISEL_CMAKE_COMMAND, {"--install", BRISEL_BUILD_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(install.status, 0) << install.out << install.err;

  const std::string id = BRISEL_APP_ID;
  fs::path program = prefix / "bin" / "brisel-app";
  fs::path entry = prefix / "share" / "applications" / (id + ".desktop");
  fs::path icon = prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / (id + ".svg");
  for (const auto& path : {program, prefix / "share" / "brisel" / "Info.plist", entry, icon})
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
  EXPECT_FALSE(fs::exists(prefix / "bin" / "Info.plist")) << "the property list is data, not a program";

  auto validate = testing::runProcess("/usr/bin/desktop-file-validate", {entry.string()});
  EXPECT_EQ(validate.status, 0) << validate.out << validate.err;
  EXPECT_EQ(validate.out + validate.err, "");
  std::string text = testing::readText(entry);
  EXPECT_NE(text.find("\nExec=\"" + program.string() + "\" %u\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nMimeType=x-scheme-handler/brisel;\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=" + id + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("NoDisplay"), std::string::npos) << "the entry must show in menus";

  pugi::xml_document svg;
  EXPECT_TRUE(svg.load_file(icon.c_str()));
  EXPECT_STREQ(svg.document_element().name(), "svg");
  // Drawn, not a stand-in: the symbol's shapes are there as paths.
  EXPECT_TRUE(svg.select_node("//*[local-name()='path']")) << "the icon draws nothing";

  // Run as the desktop would for a link: from the prefix, with the property
  // list installed beside it naming the App Group.
  std::map<std::string, std::string> env{{"XDG_DATA_HOME", (dir.path() / "data").string()}};
  auto add = testing::runProcess(program, {"places", "add", "--lat", "1", "--lon", "2", "--name", "X"}, env);
  EXPECT_EQ(add.status, 0) << add.err;
  auto open = testing::runProcess(program, {"brisel://place?id=1.000,2.000"}, env);
  EXPECT_EQ(open.status, 0) << open.err;
  auto list = testing::runProcess(program, {"places"}, env);
  EXPECT_EQ(list.out, "1  *  1.000,2.000  X    1.00°N  2.00°E\n");  // no region or country
}

}  // namespace
}  // namespace brisel
