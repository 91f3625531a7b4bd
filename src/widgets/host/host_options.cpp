#include "widgets/host/host_options.hpp"

#include <cstdlib>

#include "platform/foundation/localization.hpp"
#include "platform/foundation/time.hpp"

namespace brisel::wk {

std::string familyName(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall: return "small";
    case WidgetFamily::systemMedium: return "medium";
    case WidgetFamily::systemLarge: return "large";
    case WidgetFamily::systemExtraLarge: return "extraLarge";
    default: return ui::rawValue(family);
  }
}

std::filesystem::path cacheFolder(const std::string& name) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "brisel" / name;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".cache" / "brisel" / name;
}

void HostOptions::add(CLI::App& command, const std::string& defaultFolder, bool withModeAndAppearance) {
  defaultFolder_ = defaultFolder;
  command.add_option("--out", out,
                     platform::localizedMessage("Output folder (default: {folder})",
                                                {{"folder", "$XDG_CACHE_HOME/brisel/" + defaultFolder}}));
  command.add_option("--widget", widgets, platform::localized("Only this widget (repeatable)"))
      ->check(CLI::IsMember({"now", "cities"}));
  command.add_option("--family", families, platform::localized("Only this family (repeatable)"))
      ->check(CLI::IsMember({"small", "medium", "large"}));
  if (withModeAndAppearance) {
    command.add_option("--mode", mode, platform::localized("Rendering mode"))
        ->check(CLI::IsMember({"fullColor", "accented", "vibrant"}))
        ->capture_default_str();
    command.add_option("--appearance", appearance, platform::localized("Appearance"))
        ->check(CLI::IsMember({"light", "dark"}))
        ->capture_default_str();
  }
  command
      .add_option("--now", now,
                  platform::localized("Treat this ISO 8601 moment as the current time (e.g. 2026-12-16T10:20:00Z)"))
      ->check(
          [](const std::string& text) {
            return platform::parseISO8601(text) ? std::string()
                                                : platform::localized("not an ISO 8601 date and time: ") + text;
          },
          "ISO8601");
}

std::filesystem::path HostOptions::outputFolder() const {
  return out.empty() ? cacheFolder(defaultFolder_) : std::filesystem::path(out);
}

std::optional<platform::Date> HostOptions::nowDate() const {
  if (now.empty()) return std::nullopt;
  return platform::parseISO8601(now);
}

std::vector<const WidgetConfiguration*> HostOptions::selectedWidgets(const WidgetBundle& bundle) const {
  std::vector<const WidgetConfiguration*> out;
  for (const auto& w : bundle.widgets)
    if (widgets.empty() || std::find(widgets.begin(), widgets.end(), w.shortName()) != widgets.end()) out.push_back(&w);
  return out;
}

std::vector<WidgetFamily> HostOptions::selectedFamilies(const WidgetConfiguration& widget) const {
  std::vector<WidgetFamily> out;
  for (auto f : widget.supportedFamilies)
    if (families.empty() || std::find(families.begin(), families.end(), familyName(f)) != families.end())
      out.push_back(f);
  return out;
}

ui::Environment HostOptions::environment(WidgetFamily family) const {
  ui::Environment env;
  env.family = family;
  env.mode = mode == "accented"  ? RenderingMode::accented
             : mode == "vibrant" ? RenderingMode::vibrant
                                 : RenderingMode::fullColor;
  env.appearance = appearance == "dark" ? gfx::Appearance::dark : gfx::Appearance::light;
  return env;
}

}  // namespace brisel::wk
