/*
 * Sets up the CLI11 subcommands that run the desktop host and list, add or remove widgets, and
 * offers place() to other callers. Each setup function returns a subcommand paired with a closure,
 * and the parser fills the options that closure later reads. Adding and removing both edit the
 * placement record through WidgetFile::update. Adding then starts a host if none runs, while
 * removing only changes the record, which a running host follows.
 */
#include "app/desktop/desktop_commands.hpp"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include "app/desktop/desktop_host.hpp"
#include "app/desktop/widget_file.hpp"
#include "app/failure.hpp"
#include "app/table.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/ui/render.hpp"
#include "widgets/host/host_options.hpp"
#include "widgets/widgets.hpp"

namespace brisel::app {

namespace {

using Command = std::pair<CLI::App*, std::function<void()>>;

// Below the widgets already on the first monitor, down its left side.
std::pair<int, int> freeSpot(const wk::Placements& placements) {
  // Only widgets whose left edge lies below x 404 count as part of the column. Each pushes y to 16
  // points under its bottom edge: one at y 40 that is 100 points high gives 156. With none there,
  // the result is 40,40.
  int y = 40;
  for (const auto& p : placements.widgets)
    if (p.x < 40 + 364) y = std::max(y, p.y + int(ui::familySize(p.family).height) + 16);
  return {40, y};
}

// "X,Y" in whole points.
std::optional<std::pair<int, int>> parsePosition(const std::string& text) {
  auto comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  int x = 0, y = 0;
  auto [xEnd, xError] = std::from_chars(text.data(), text.data() + comma, x);
  auto [yEnd, yError] = std::from_chars(text.data() + comma + 1, text.data() + text.size(), y);
  // from_chars stops at the first character that does not fit, so both end pointers are compared
  // as well. "10,20pt" and "1.5,2" are refused that way; an empty half or a number too big for int
  // sets the error code, and negative numbers parse but are turned down here.
  if (xError != std::errc() || yError != std::errc() || xEnd != text.data() + comma ||
      yEnd != text.data() + text.size() || x < 0 || y < 0)
    return std::nullopt;
  return std::pair{x, y};
}

void listWidgets() {
  auto placements = WidgetFile::read();
  // The hint goes to stderr, so output piped elsewhere stays empty.
  if (placements.widgets.empty()) {
    std::cerr << "No widgets on the desktop yet; place one with: brisel-app widgets add now|cities\n";
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < placements.widgets.size(); ++i) {
    const auto& p = placements.widgets[i];
    // The first column is the 1-based place in the list, which `widgets remove` takes, and not the
    // placement's id. It shifts when an earlier widget is removed.
    rows.push_back({std::to_string(i + 1), p.kind, wk::familyName(p.family), p.monitor.empty() ? "-" : p.monitor,
                    std::to_string(p.x) + "," + std::to_string(p.y), p.animate ? "animated" : "still"});
  }
  std::cout << formatTable(rows);
}

struct AddOptions {
  std::string kind;
  std::string family;
  std::string at;
  bool animate = false;
};

Command setUpAdd(CLI::App& widgets) {
  auto* add = widgets.add_subcommand(
      "add", platform::localized("Put a widget on the desktop; starts the desktop widgets when they are off"));
  // Shared because CLI11 keeps references to these fields and writes them while parsing, after
  // this function has returned. The closure holds the other reference and reads them later.
  auto options = std::make_shared<AddOptions>();
  add->add_option("WIDGET", options->kind, platform::localized("now or cities"))
      ->required()
      ->check(CLI::IsMember({"now", "cities"}));
  add->add_option("--family", options->family,
                  platform::localized("small, medium or large (the sizes the widget supports)"));
  add->add_option("--at", options->at,
                  platform::localized("X,Y: the widget's top-left corner in points from the monitor's"));
  add->add_flag("--animate", options->animate, platform::localized("Draw the sky moving instead of the still frame"));
  return {add, [options] {
            // config points into this bundle, so the bundle has to stay in scope until the closure
            // ends.
            const auto bundle = BriselWidgets();
            const wk::WidgetConfiguration* config = nullptr;
            for (const auto& c : bundle.widgets)
              if (c.shortName() == options->kind) config = &c;
            if (!config) throw CLI::ValidationError("WIDGET", "no widget named " + options->kind);
            // Without --family the widget comes in medium if it supports that, otherwise in the
            // last family it lists. back() relies on that list not being empty.
            ui::WidgetFamily family = config->supportedFamilies.back();
            if (std::find(config->supportedFamilies.begin(), config->supportedFamilies.end(),
                          ui::WidgetFamily::systemMedium) != config->supportedFamilies.end())
              family = ui::WidgetFamily::systemMedium;
            if (!options->family.empty()) {
              auto named = wk::systemFamily(options->family);
              // An unknown name and a known but unsupported family end in the same usage error,
              // which lists what the widget does offer.
              if (!named || std::find(config->supportedFamilies.begin(), config->supportedFamilies.end(), *named) ==
                                config->supportedFamilies.end()) {
                std::string offered;
                for (auto f : config->supportedFamilies) offered += (offered.empty() ? "" : ", ") + wk::familyName(f);
                throw CLI::ValidationError(
                    "--family", "the " + options->kind + " widget comes in " + offered + ", not " + options->family);
              }
              family = *named;
            }
            // Stays empty without --at, which leaves the choice of spot to place().
            std::optional<std::pair<int, int>> at;
            if (!options->at.empty()) {
              at = parsePosition(options->at);
              if (!at) throw CLI::ValidationError("--at", "give X,Y in whole points, not " + options->at);
            }
            place(options->kind, family, at, options->animate);
            std::cout << "Placed the " << options->kind << " widget (" << wk::familyName(family)
                      << ") on the desktop\n";
          }};
}

Command setUpRemove(CLI::App& widgets) {
  auto* remove = widgets.add_subcommand("remove", platform::localized("Take a widget off the desktop"));
  auto position = std::make_shared<std::size_t>(0);
  remove->add_option("N", *position, platform::localized("The widget's position, as `brisel-app widgets` lists it"))
      ->required()
      ->check(CLI::PositiveNumber);
  return {remove, [position] {
            WidgetFile::update([&](wk::Placements& all) {
              // Checked inside the update, against the list that is about to change, and before
              // anything is erased. PositiveNumber has already refused 0, so the subtraction below
              // cannot wrap.
              if (*position > all.widgets.size())
                throw Failure("there is no widget " + std::to_string(*position) + " on the desktop (" +
                              std::to_string(all.widgets.size()) + " placed)");
              all.widgets.erase(all.widgets.begin() + std::ptrdiff_t(*position - 1));
            });
          }};
}

}  // namespace

wk::Placement place(const std::string& kind, ui::WidgetFamily family, std::optional<std::pair<int, int>> at,
                    bool animate) {
  wk::Placement placed;
  // The id and the free spot are worked out inside the update, so they come from the same list the
  // widget is appended to.
  WidgetFile::update([&](wk::Placements& all) {
    placed.id = all.nextID();
    placed.kind = kind;
    placed.family = family;
    std::tie(placed.x, placed.y) = at.value_or(freeSpot(all));
    placed.animate = animate;
    all.widgets.push_back(placed);
  });
  // Comes after the record is written, so a host started now finds the widget on its first read.
  // If the update throws, no host is started.
  desktop::startInBackground();
  return placed;
}

std::vector<Command> setUpDesktopCommands(CLI::App& app) {
  std::vector<Command> commands;
  auto* desk = app.add_subcommand(
      "desktop",
      platform::localized("Show the widgets placed on the desktop and keep them live (stop with Ctrl-C or SIGTERM)"));
  commands.emplace_back(desk, [] {
    if (int status = desktop::run(); status != 0) throw Failure("the desktop widgets stopped");
  });
  auto* widgets = app.add_subcommand(
      "widgets",
      platform::localized(
          "List the widgets on the desktop (position, kind, size, monitor, corner, animated), or change them"));
  // Zero subcommands are allowed so that a bare `widgets` lists. After `widgets add` CLI11 counts
  // both `widgets` and `add` as parsed, and the parent stands first in this list, so whoever picks
  // the function to run has to tell them apart.
  widgets->require_subcommand(0, 1);
  commands.emplace_back(widgets, listWidgets);
  commands.push_back(setUpAdd(*widgets));
  commands.push_back(setUpRemove(*widgets));
  return commands;
}

}  // namespace brisel::app
