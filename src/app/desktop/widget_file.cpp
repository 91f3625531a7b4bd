#include "app/desktop/widget_file.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "app/failure.hpp"
#include "platform/foundation/files.hpp"

namespace brisel::app::WidgetFile {

namespace files = platform::files;
namespace fs = std::filesystem;

namespace {

fs::path configHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return fs::path(home) / ".config";
  throw Failure("no folder for the desktop widgets: neither $XDG_CONFIG_HOME nor $HOME is set");
}

std::string reason(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

wk::Placements readFrom(const fs::path& file) {
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return {};
  errno = 0;
  auto text = files::readFile(file);
  if (!text) throw Failure("cannot read " + file.string() + reason(errno));
  try {
    return wk::decodePlacements(*text);
  } catch (const std::exception& e) {
    throw Failure(file.string() + " is not a list of desktop widgets (" + e.what() +
                  "); it is left as it is: mend or remove it by hand");
  }
}

// Exec keys quote arguments with double quotes; backslash, quote, dollar
// and backquote are escaped inside them.
std::string execQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

void installAutostart() {
  const fs::path entry = autostartPath();
  files::createDirectories(entry.parent_path());
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Brisel desktop widgets\n"
      "Comment=Shows the Brisel widgets placed on the desktop\n"
      "Exec=" +
      execQuoted(platform::files::runningExecutable().value_or("brisel-app").string()) +
      " desktop\n"
      "Icon=" BRISEL_APP_ID
      "\n"
      "Terminal=false\n"
      "NoDisplay=true\n"
      "X-GNOME-Autostart-enabled=true\n";
  if (!files::writeFileAtomically(entry, text)) throw Failure("cannot write " + entry.string() + reason(errno));
}

void removeAutostart() {
  std::error_code ec;
  fs::remove(autostartPath(), ec);
}

}  // namespace

fs::path folder() { return configHome() / "brisel"; }
fs::path path() { return folder() / "widgets.json"; }
fs::path autostartPath() { return configHome() / "autostart" / (std::string(BRISEL_APP_ID) + "-desktop.desktop"); }

wk::Placements read() { return readFrom(path()); }

wk::Placements update(const std::function<void(wk::Placements&)>& change) {
  const fs::path file = path();
  if (!files::createDirectories(file.parent_path()))
    throw Failure("cannot create the folder " + file.parent_path().string());
  std::optional<files::ExclusiveLock> held;
  try {
    held.emplace(file.string() + ".lock");
  } catch (const std::system_error& e) {
    throw Failure(e.what());
  }
  wk::Placements placements = readFrom(file);
  const wk::Placements before = placements;
  change(placements);
  if (placements == before) return placements;
  if (!files::writeFileAtomically(file, wk::encodePlacements(placements)))
    throw Failure("cannot write " + file.string() + reason(errno));
  if (before.widgets.empty() && !placements.widgets.empty()) installAutostart();
  if (!before.widgets.empty() && placements.widgets.empty()) removeAutostart();
  return placements;
}

}  // namespace brisel::app::WidgetFile
