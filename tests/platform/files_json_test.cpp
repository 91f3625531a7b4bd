/*
 * Checks the storage helpers: where an app group's folder lies, atomic file writes, text values
 * from a property list, and typed JSON access. Tests that touch files work in a temporary folder
 * of their own, and environment variables are changed through scoped objects that end with their
 * block. Failure is part of most tests: files and property lists answer with an empty or false
 * result, while JSON throws DecodingError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/bundle.hpp"
#include "platform/foundation/files.hpp"
#include "platform/foundation/json.hpp"
#include "support/support.hpp"

namespace brisel::platform {
namespace {

using brisel::testing::ScopedEnv;
using brisel::testing::TempDir;

TEST(Files, AppGroupContainerFollowsXDGAndRefusesPathTricks) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(files::appGroupContainer("group.x"), std::filesystem::path("/data/home/group.x"));
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", "/home/ada");
    EXPECT_EQ(files::appGroupContainer("group.x"), std::filesystem::path("/home/ada/.local/share/group.x"));
    // Set while the unset variable above is still in scope; the scoped objects are destroyed in
    // reverse order, so the outer values come back last.
    ScopedEnv relative("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
    EXPECT_EQ(files::appGroupContainer("g"), std::filesystem::path("/home/ada/.local/share/g"));
  }
  // The name must be a single plain folder name. Anything empty, made of dots or holding a slash
  // could lead to the data folder itself or outside it.
  for (const char* bad : {"", ".", "..", "../etc", "a/b"}) EXPECT_FALSE(files::appGroupContainer(bad)) << bad;
}

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaries) {
  TempDir dir;
  auto target = dir.path() / "shared.json";
  ASSERT_TRUE(files::writeFileAtomically(target, "old"));
  ASSERT_TRUE(files::writeFileAtomically(target, "new content"));
  EXPECT_EQ(files::readFile(target), "new content");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
  // Only the target may remain; a second entry would be a leftover temporary file.
  EXPECT_EQ(entries, 1);
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  auto target = dir.path() / "shared.json";
  ASSERT_TRUE(files::writeFileAtomically(target, "old"));
  // Mode 0500 allows reading and entering the folder but not adding or renaming entries, which a
  // replacing write needs. The old file's own permissions are untouched.
  chmod(dir.path().c_str(), 0500);
  EXPECT_FALSE(files::writeFileAtomically(target, "new"));
  // Write permission is given back so that the folder's contents can be deleted afterwards.
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(files::readFile(target), "old");
}

TEST(Files, FailedRenameLeavesNoTemporaryBehind) {
  TempDir dir;
  auto target = dir.path() / "taken";
  // A file cannot be renamed over a folder, so the write gets as far as its last step and fails
  // there. The one entry counted below is the folder itself.
  std::filesystem::create_directories(target / "inside");
  EXPECT_FALSE(files::writeFileAtomically(target, "data"));
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(Files, WriteIntoMissingFolderFailsAndReadOfFolderIsNone) {
  TempDir dir;
  // The missing parent folder is not created on the way.
  EXPECT_FALSE(files::writeFileAtomically(dir.path() / "missing" / "f", "x"));
  EXPECT_FALSE(files::readFile(dir.path()));
  EXPECT_FALSE(files::readFile(dir.path() / "nope"));
}

TEST(Bundle, ReadsTextValuesOnly) {
  TempDir dir;
  auto plist = dir.path() / "Info.plist";
  brisel::testing::writeText(plist, R"(<?xml version="1.0"?><plist version="1.0"><dict>
    <key>BriselAppGroup</key><string>group.test</string>
    <key>Number</key><integer>3</integer></dict></plist>)");
  bundle::setInfoPlistPath(plist);
  EXPECT_EQ(bundle::infoString("BriselAppGroup"), "group.test");
  EXPECT_FALSE(bundle::infoString("Number"));
  EXPECT_FALSE(bundle::infoString("Missing"));
  // The file is cut off in the middle and the path is not set again. The value read earlier must
  // not be returned from memory.
  brisel::testing::writeText(plist, "<plist><dict><key>BriselAppGroup</key>");
  EXPECT_FALSE(bundle::infoString("BriselAppGroup"));
  // The path is shared by the whole process, so it is cleared before the temporary folder goes
  // away.
  bundle::setInfoPlistPath({});
}

TEST(Json, PresenceAndTypeRules) {
  auto obj = json::parse(R"({"s":"x","n":1.5,"i":3,"w":3.0,"b":true,"z":null,"a":[1,null,2]})");
  EXPECT_EQ(json::required<std::string>(obj, "s"), "x");
  // Numbers convert where nothing is lost: 3 reads as a double and 3.0 as an int, while 1.5 as an
  // int throws below.
  EXPECT_EQ(json::required<double>(obj, "i"), 3.0);
  EXPECT_EQ(json::required<int>(obj, "w"), 3);
  // For an optional field null and a missing key mean the same; for a required one both throw.
  EXPECT_EQ(json::optional<std::string>(obj, "z"), std::nullopt);
  EXPECT_EQ(json::optional<std::string>(obj, "missing"), std::nullopt);
  // A null element is accepted only because the element type is optional; the same array read as
  // plain ints throws below.
  auto arr = json::required<std::vector<std::optional<int>>>(obj, "a");
  EXPECT_EQ(arr, (std::vector<std::optional<int>>{1, std::nullopt, 2}));

  EXPECT_THROW(json::required<std::string>(obj, "missing"), json::DecodingError);
  EXPECT_THROW(json::required<std::string>(obj, "z"), json::DecodingError);       // null where required
  EXPECT_THROW(json::required<double>(obj, "s"), json::DecodingError);            // string for a number
  EXPECT_THROW(json::required<bool>(obj, "i"), json::DecodingError);              // number for a flag
  EXPECT_THROW(json::required<int>(obj, "n"), json::DecodingError);               // 1.5 is no integer
  EXPECT_THROW(json::optional<std::string>(obj, "n"), json::DecodingError);       // wrong type stays wrong
  EXPECT_THROW(json::required<std::vector<int>>(obj, "a"), json::DecodingError);  // null inside
  EXPECT_THROW(json::parse("{\"a\":"), json::DecodingError);
  EXPECT_THROW(json::parse(""), json::DecodingError);
}

}  // namespace
}  // namespace brisel::platform
