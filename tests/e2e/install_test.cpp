// What `cmake --install` puts in place for running `brisel watch` in the
// background: a systemd user unit that systemd itself accepts.
#include <gtest/gtest.h>

#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

TEST(InstalledUnitTest, PassesSystemdAnalyzeVerify) {
  testing::TempDir dir;
  auto prefix = dir.path() / "prefix";
  auto install = testing::runProcess(BRISEL_CMAKE_COMMAND, {"--install", BRISEL_BUILD_DIR, "--prefix", prefix.string()},
                                     {}, testing::Output::merged);
  ASSERT_EQ(install.status, 0) << install.out;
  auto unit = prefix / "lib" / "systemd" / "user" / "brisel-watch.service";
  ASSERT_TRUE(std::filesystem::exists(unit)) << install.out;
  auto text = testing::readText(unit);
  EXPECT_NE(text.find("\nExecStart=" + (prefix / "bin" / "brisel").string() + " watch\n"), std::string::npos) << text;
  // `brisel bar` hands over to the lean bar program installed beside it.
  EXPECT_TRUE(std::filesystem::exists(prefix / "bin" / "brisel-bar")) << install.out;

  const auto analyze = testing::findOnPath("systemd-analyze");
  if (!analyze) FAIL() << "systemd-analyze is missing (the systemd package; scripts/install-deps.sh installs it)";
  // The user manager's checks want a runtime folder of their own.
  auto runtime = dir.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  auto verify = testing::runProcess(*analyze, {"--user", "verify", unit.string()},
                                    {{"XDG_RUNTIME_DIR", runtime.string()}}, testing::Output::merged);
  if (verify.out.find("Failed to initialize manager") != std::string::npos)
    GTEST_SKIP() << "systemd-analyze cannot start a user manager here: " << verify.out;
  EXPECT_EQ(verify.status, 0) << verify.out;
  // It also warns, without failing, of settings it ignores.
  EXPECT_EQ(verify.out, "");
}

}  // namespace
}  // namespace brisel
