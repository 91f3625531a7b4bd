// What `cmake --install` puts in place for running `brisel watch` in the
// background: a systemd user unit that systemd itself accepts.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>

#include "support/support.hpp"

namespace brisel {
namespace {

struct Run {
  int status = -1;
  std::string output;
};

Run shell(const std::string& command) {
  Run run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(InstalledUnitTest, PassesSystemdAnalyzeVerify) {
  testing::TempDir dir;
  auto prefix = dir.path() / "prefix";
  auto install =
      shell("'" BRISEL_CMAKE_COMMAND "' --install '" BRISEL_BUILD_DIR "' --prefix '" + prefix.string() + "'");
  ASSERT_EQ(install.status, 0) << install.output;
  auto unit = prefix / "lib" / "systemd" / "user" / "brisel-watch.service";
  ASSERT_TRUE(std::filesystem::exists(unit)) << install.output;
  auto text = testing::readText(unit);
  EXPECT_NE(text.find("\nExecStart=" + (prefix / "bin" / "brisel").string() + " watch\n"), std::string::npos) << text;
  // `brisel bar` hands over to the lean bar program installed beside it.
  EXPECT_TRUE(std::filesystem::exists(prefix / "bin" / "brisel-bar")) << install.output;

  if (shell("command -v systemd-analyze").status != 0)
    FAIL() << "systemd-analyze is missing (the systemd package; scripts/install-deps.sh installs it)";
  // The user manager's checks want a runtime folder of their own.
  auto runtime = dir.path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  auto verify =
      shell("XDG_RUNTIME_DIR='" + runtime.string() + "' systemd-analyze --user verify '" + unit.string() + "'");
  if (verify.output.find("Failed to initialize manager") != std::string::npos)
    GTEST_SKIP() << "systemd-analyze cannot start a user manager here: " << verify.output;
  EXPECT_EQ(verify.status, 0) << verify.output;
  // It also warns, without failing, of settings it ignores.
  EXPECT_EQ(verify.output, "");
}

}  // namespace
}  // namespace brisel
