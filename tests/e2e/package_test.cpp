// The Debian package `cpack -G DEB` makes of this build: what it holds, what
// lintian says of it, and the programs, pages, metadata and completions it
// installs, run and checked from a root of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "brisel/config.hpp"
#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

namespace fs = std::filesystem;

const std::string kVersion = config::version;

// Runs cpack on this build with the given configuration, writing into `out`;
// the package file it made.
fs::path makePackage(const fs::path& out, const std::string& config, const std::string& name) {
  const auto cpack = fs::path(BRISEL_CMAKE_COMMAND).parent_path() / "cpack";
  auto made =
      testing::runProcess(cpack, {"--config", (fs::path(BRISEL_BUILD_DIR) / config).string(), "-B", out.string()}, {},
                          testing::Output::merged);
  EXPECT_EQ(made.status, 0) << made.out;
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().filename().string().starts_with(name + "_") && entry.path().extension() == ".deb")
      return entry.path();
  ADD_FAILURE() << "no " << name << " package in " << out << ":\n" << made.out;
  return {};
}

std::string field(const fs::path& deb, const std::string& name) {
  return testing::runProcess("/usr/bin/dpkg-deb", {"--field", deb.string(), name}).out;
}

std::vector<std::string> contents(const fs::path& deb) {
  auto listed = testing::runProcess("/usr/bin/dpkg-deb", {"--contents", deb.string()});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> paths;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    auto at = line.find(" ./");  // the path follows the size and the date
    if (at != std::string::npos) paths.push_back(line.substr(at + 3));
  }
  return paths;
}

bool holds(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

void expectLintianClean(const fs::path& deb) {
  auto lintian =
      testing::runProcess("/usr/bin/lintian", {"--no-tag-display-limit", deb.string()}, {}, testing::Output::merged);
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  std::istringstream lines(lintian.out);
  for (std::string line; std::getline(lines, line);) EXPECT_FALSE(line.starts_with("E: ")) << line;
}

TEST(DebianPackage, HoldsEveryPieceUnderUsrAndLintianFindsNoError) {
  testing::TempDir dir;
  const fs::path deb = makePackage(dir.path(), "CPackConfig.cmake", "brisel");
  ASSERT_FALSE(deb.empty());
  EXPECT_EQ(deb.filename().string().substr(0, 8 + kVersion.size()), "brisel_" + kVersion + "_");
  EXPECT_EQ(field(deb, "Version"), kVersion + "\n");

  const auto paths = contents(deb);
  const std::string id = BRISEL_APP_ID;
  for (const std::string& path : std::vector<std::string>{
           "usr/bin/brisel",
           "usr/bin/brisel-app",
           "usr/bin/brisel-bar",
           "usr/share/brisel/Info.plist",
           "usr/share/applications/" + id + ".desktop",
           "usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
           "usr/share/metainfo/" + id + ".metainfo.xml",
           "usr/lib/systemd/user/brisel-watch.service",
           "usr/share/man/man1/brisel.1.gz",
           "usr/share/man/man1/brisel-app.1.gz",
           "usr/share/man/man1/brisel-bar.1.gz",
           "usr/share/bash-completion/completions/brisel",
           "usr/share/bash-completion/completions/brisel-app",
           "usr/share/bash-completion/completions/brisel-bar",
           "usr/share/zsh/vendor-completions/_brisel",
           "usr/share/fish/vendor_completions.d/brisel-app.fish",
           "usr/share/doc/brisel/copyright",
       })
    EXPECT_TRUE(holds(paths, path)) << path;
  for (const auto& path : paths) EXPECT_TRUE(path.empty() || path.starts_with("usr/")) << path;
  EXPECT_FALSE(holds(paths, "usr/bin/Info.plist"));
  // Found by dpkg-shlibdeps, and the library opened at run time named by hand.
  const std::string depends = field(deb, "Depends");
  for (const char* library : {"libcurl4", "libgtk-4-1", "libcairo2", "libc6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  expectLintianClean(deb);

  // The status bar on its own: no drawing library, and its own doc folder.
  const fs::path bar = makePackage(dir.path(), "CPackBarConfig.cmake", "brisel-bar");
  ASSERT_FALSE(bar.empty());
  const auto barPaths = contents(bar);
  for (const char* path : {"usr/bin/brisel-bar", "usr/share/brisel/Info.plist", "usr/share/man/man1/brisel-bar.1.gz",
                           "usr/share/doc/brisel-bar/copyright"})
    EXPECT_TRUE(holds(barPaths, path)) << path;
  EXPECT_FALSE(holds(barPaths, "usr/bin/brisel"));
  EXPECT_FALSE(holds(barPaths, "usr/share/doc/brisel/copyright"));
  const std::string barDepends = field(bar, "Depends");
  for (const char* library : {"libcairo", "libpango", "libgtk", "libdeflate"})
    EXPECT_EQ(barDepends.find(library), std::string::npos) << library << " in " << barDepends;
  EXPECT_NE(barDepends.find("libcurl4"), std::string::npos) << barDepends;
  // Installing brisel takes the place of a brisel-bar installed alone.
  EXPECT_EQ(field(deb, "Conflicts"), "brisel-bar\n");
  EXPECT_EQ(field(deb, "Replaces"), "brisel-bar\n");
  expectLintianClean(bar);
}

// The package unpacked into a root of its own, away from /usr: what it
// installs must find its files from where it is.
class InstalledPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path deb = makePackage(dir_.path() / "out", "CPackConfig.cmake", "brisel");
    ASSERT_FALSE(deb.empty());
    auto unpack = testing::runProcess("/usr/bin/dpkg-deb", {"-x", deb.string(), root().string()});
    ASSERT_EQ(unpack.status, 0) << unpack.err;
  }
  fs::path root() const { return dir_.path() / "root"; }
  fs::path usr() const { return root() / "usr"; }
  std::map<std::string, std::string> env() const {
    return {{"XDG_DATA_HOME", (dir_.path() / "data").string()},
            {"XDG_CACHE_HOME", (dir_.path() / "cache").string()},
            {"XDG_CONFIG_HOME", (dir_.path() / "config").string()},
            {"PATH", (usr() / "bin").string() + ":/usr/bin:/bin"}};
  }
  testing::ProcessResult run(const std::string& program, const std::vector<std::string>& args) const {
    return testing::runProcess(usr() / "bin" / program, args, env());
  }

  testing::TempDir dir_;
};

TEST_F(InstalledPackage, ProgramsRunFromTheRootTheyAreIn) {
  for (const char* program : {"brisel", "brisel-app", "brisel-bar"}) {
    auto version = run(program, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_EQ(version.out, std::string(program) + " " + kVersion + "\n");
  }
  const fs::path sheet = dir_.path() / "controls.png";
  auto controls = run("brisel-app", {"controls", "--out", sheet.string()});
  EXPECT_EQ(controls.status, 0) << controls.err;
  EXPECT_GT(fs::exists(sheet) ? fs::file_size(sheet) : 0, 1000u);

  // The snapshot lands in the App Group the unpacked property list names,
  // found from the program's folder rather than the build's prefix.
  auto add = run("brisel-app", {"places", "add", "--lat", "1", "--lon", "2", "--name", "X"});
  EXPECT_EQ(add.status, 0) << add.err;
  EXPECT_TRUE(fs::is_regular_file(dir_.path() / "data" / config::appGroup / "shared.json"));

  // The files written at install time name the programs where the package puts them.
  EXPECT_NE(
      testing::readText(usr() / "lib/systemd/user/brisel-watch.service").find("\nExecStart=/usr/bin/brisel watch\n"),
      std::string::npos);
  EXPECT_NE(testing::readText(usr() / "share/applications" / (std::string(BRISEL_APP_ID) + ".desktop"))
                .find("\nExec=\"/usr/bin/brisel-app\" %u\n"),
            std::string::npos);
}

TEST_F(InstalledPackage, DesktopEntryMetainfoAndManPagesValidate) {
  const std::string id = BRISEL_APP_ID;
  auto desktop =
      testing::runProcess("/usr/bin/desktop-file-validate",
                          {(usr() / "share/applications" / (id + ".desktop")).string()}, {}, testing::Output::merged);
  EXPECT_EQ(desktop.status, 0) << desktop.out;
  EXPECT_EQ(desktop.out, "");
  auto metainfo = testing::runProcess(
      "/usr/bin/appstreamcli", {"validate", "--no-net", (usr() / "share/metainfo" / (id + ".metainfo.xml")).string()},
      {}, testing::Output::merged);
  EXPECT_EQ(metainfo.status, 0) << metainfo.out;
  EXPECT_NE(testing::readText(usr() / "share/metainfo" / (id + ".metainfo.xml")).find("version=\"" + kVersion + "\""),
            std::string::npos);

  for (const std::string program : {"brisel", "brisel-app", "brisel-bar"}) {
    SCOPED_TRACE(program);
    const fs::path page = usr() / "share/man/man1" / (program + ".1.gz");
    // At man's usual width, where a line too long to break would warn.
    auto warnings = testing::runProcess("/usr/bin/man", {"--warnings", "-l", page.string()}, {{"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(warnings.status, 0) << warnings.err;
    EXPECT_EQ(warnings.err, "");
    // Plain text into a pipe, wide enough that no heading wraps.
    auto text =
        testing::runProcess("/usr/bin/man", {"-l", page.string()}, {{"MANWIDTH", "200"}, {"LC_ALL", "C.UTF-8"}}).out;
    for (const char* section : {"COMMANDS", "FILES", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "XDG_CONFIG_HOME",
                                "LANGUAGE", "config.toml", "widgets.json", "shared.json", "brisel/forecasts"})
      EXPECT_NE(text.find(section), std::string::npos) << section;
    // Every command the program's help lists has its own part of the page.
    auto help = run(program, {"--help"}).out;
    auto list = help.find("Subcommands:\n");
    ASSERT_NE(list, std::string::npos) << help;
    std::istringstream lines(help.substr(list));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.starts_with("  ")) {
      std::string command = line.substr(2, line.find(' ', 2) - 2);
      EXPECT_NE(text.find("\n   " + program + " " + command + " [OPTIONS]"), std::string::npos) << command;
    }
  }
}

struct CompletionCase {
  std::vector<std::string> words;  // the last is the one being completed
  std::vector<std::string> offers;
};

const std::vector<CompletionCase> kCompletions = {
    {{"brisel-app", "pl"}, {"places"}},
    {{"brisel-app", "places", "select", ""}, {"Innsbruck", "Rio de Janeiro"}},
    {{"brisel-app", "places", "remove", "R"}, {"Rio de Janeiro"}},
    {{"brisel-app", "places", "s"}, {"search", "select"}},
    {{"brisel-app", "unit", ""}, {"celsius", "fahrenheit"}},
    {{"brisel-app", "places", "add", "--l"}, {"--lat", "--lon"}},
    {{"brisel", "render", "--widget", ""}, {"now", "cities"}},
    {{"brisel", "watch", "--family", ""}, {"small", "medium", "large"}},
    {{"brisel", "sky", "--kind", "sn"}, {"snow"}},
    {{"brisel", "g"}, {"gallery"}},
    {{"brisel-bar", "bar", "--format", ""}, {"waybar", "i3blocks", "text"}},
};

class InstalledCompletion : public InstalledPackage {
 protected:
  void SetUp() override {
    InstalledPackage::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& [name, lat, lon] :
         {std::tuple{"Innsbruck", "47.2692", "11.4041"}, std::tuple{"Rio de Janeiro", "-22.9068", "-43.1729"}}) {
      auto add = run("brisel-app", {"places", "add", "--lat", lat, "--lon", lon, "--name", name});
      ASSERT_EQ(add.status, 0) << add.err;
    }
  }
  // Each offer on a line of its own, as the shell's test script prints them.
  static std::string expected(const CompletionCase& c, bool escaped) {
    std::string out;
    for (std::string offer : c.offers) {
      if (escaped)
        for (auto at = offer.find(' '); at != std::string::npos; at = offer.find(' ', at + 2)) offer.insert(at, "\\");
      out += offer + "\n";
    }
    return out;
  }
  // The shells complete for someone reading another language: the words the
  // completion reads in the help must not be translated away.
  std::map<std::string, std::string> shellEnv() const {
    auto e = env();
    e["LANGUAGE"] = "de";
    return e;
  }
  static std::string quoted(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) out += " '" + word + "'";
    return out;
  }
};

TEST_F(InstalledCompletion, BashOffersCommandsOptionsValuesAndSavedPlaces) {
  // As bash-completion runs it: its library loaded, then the command's own file.
  const std::string script = std::string("source /usr/share/bash-completion/bash_completion\n") + "source '" +
                             (usr() / "share/bash-completion/completions/brisel-app").string() +
                             "'\n"
                             "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1))\n"
                             "COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
                             "_brisel \"$1\"\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  for (const auto& c : kCompletions) {
    std::vector<std::string> args{"-c", script, "bash"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    auto done = testing::runProcess("/bin/bash", args, shellEnv());
    EXPECT_EQ(done.out, expected(c, true)) << quoted(c.words) << "\n" << done.err;
  }
}

TEST_F(InstalledCompletion, ZshAndFishOfferWhatBashDoes) {
  // zsh: the completion function with compadd standing in for the widget's.
  const std::string zshScript = "fpath=('" + (usr() / "share/zsh/vendor-completions").string() +
                                "' $fpath)\n"
                                "autoload -Uz _brisel\n"
                                "compadd() { print -rl -- \"${(@P)${@[-1]}}\" }\n"
                                "words=(\"$@\"); CURRENT=$#\n"
                                "_brisel\n";
  // fish: its own completion engine over the installed files.
  const std::string fishScript = "set -p fish_complete_path '" + (usr() / "share/fish/vendor_completions.d").string() +
                                 "'\n"
                                 "complete -C $argv[1]\n";
  for (const auto& c : kCompletions) {
    std::vector<std::string> zshArgs{"-f", "-c", zshScript, "zsh"};
    zshArgs.insert(zshArgs.end(), c.words.begin(), c.words.end());
    auto zsh = testing::runProcess("/usr/bin/zsh", zshArgs, shellEnv());
    EXPECT_EQ(zsh.out, expected(c, false)) << "zsh" << quoted(c.words) << "\n" << zsh.err;

    std::string line;
    for (const auto& word : c.words) line += (line.empty() ? "" : " ") + word;
    auto fish = testing::runProcess("/usr/bin/fish", {"--no-config", "-c", fishScript, line}, shellEnv());
    // fish lists them in its own order.
    std::vector<std::string> got, want = c.offers;
    std::istringstream lines(fish.out);
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "fish" << quoted(c.words) << "\n" << fish.err;
  }
}

}  // namespace
}  // namespace brisel
