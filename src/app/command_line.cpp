#include "app/command_line.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/application.hpp"
#include "app/controls_sheet.hpp"
#include "app/desktop/desktop_commands.hpp"
#include "app/failure.hpp"
#include "app/places.hpp"
#include "app/snapshot_file.hpp"
#include "app/table.hpp"
#include "brisel/config.hpp"
#include "platform/foundation/http.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/foundation/settings.hpp"
#include "platform/foundation/text.hpp"
#include "platform/ui/render.hpp"
#include "service/open_meteo.hpp"
#include "widgets/host/command_line.hpp"

namespace brisel::app {

namespace {

// Several words typed without quotes ("places add New York") are one text.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// A finite number of degrees within ±limit, read with "." as the decimal
// point whatever the locale; CLI11's Range would let "nan" through.
CLI::Validator degrees(int limit) {
  return CLI::Validator(
      [limit](std::string& input) -> std::string {
        double value = 0;
        auto [end, error] = std::from_chars(input.data(), input.data() + input.size(), value);
        if (error != std::errc() || end != input.data() + input.size() || !std::isfinite(value) ||
            std::abs(value) > limit)
          return platform::localizedMessage("must be a number of degrees from -{limit} to {limit}, not {input}",
                                            {{"limit", std::to_string(limit)}, {"input", input}});
        return {};
      },
      "DEGREES");
}

// A whole number from 1 up; CLI11's PositiveNumber would print its range as
// "0.000000 to 1797693…".
CLI::Validator positionNumber() {
  return CLI::Validator(
      [](std::string& input) -> std::string {
        unsigned long long value = 0;
        auto [end, error] = std::from_chars(input.data(), input.data() + input.size(), value);
        if (error != std::errc() || end != input.data() + input.size() || value < 1)
          return platform::localizedMessage("must be a whole number from 1 up, not {input}", {{"input", input}});
        return {};
      },
      "N");
}

// The service's candidates, or a Failure that says why there are none to show.
std::vector<Place> search(const std::string& query) {
  try {
    return OpenMeteo::checkedSearch(query);
  } catch (const platform::http::TransportError& e) {
    throw Failure(platform::localizedMessage("place search failed: the search service cannot be reached: {reason}",
                                             {{"reason", std::string(e.what())}}));
  } catch (const OpenMeteo::Failure& e) {
    if (!e.status()) throw Failure(platform::localized("place search failed: the search service answered"));
    throw Failure(
        platform::localizedMessage("place search failed: the search service answered with HTTP status {status}",
                                   {{"status", std::to_string(*e.status())}}));
  } catch (const platform::json::DecodingError& e) {
    throw Failure(platform::localizedMessage(
        "place search failed: the search service's answer is not a list of places ({detail})",
        {{"detail", std::string(e.what())}}));
  }
}

std::vector<Place> candidates(const std::string& query) {
  auto found = search(query);
  if (found.empty()) throw Failure(platform::localizedMessage("no place found for \"{query}\"", {{"query", query}}));
  return found;
}

void listPlaces() {
  auto snapshot = SnapshotFile::read();
  if (snapshot.places.empty()) {
    std::cerr << platform::localized("No places saved yet; add one with: brisel-app places add NAME") << "\n";
    return;
  }
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < snapshot.places.size(); ++i) {
    const Place& p = snapshot.places[i];
    rows.push_back({std::to_string(i + 1), snapshot.selectedID == p.id() ? "*" : "", p.id(), p.name, p.subtitle(),
                    p.coordinateLabel()});
  }
  std::cout << formatTable(rows);
}

void printCandidates(const std::vector<Place>& found) {
  std::vector<std::vector<std::string>> rows;
  for (std::size_t i = 0; i < found.size(); ++i)
    rows.push_back({std::to_string(i + 1), found[i].name, found[i].subtitle(), found[i].coordinateLabel()});
  std::cout << formatTable(rows);
}

// A command and the function that runs it once parsed. Checks that CLI11
// cannot express throw CLI::ValidationError from the function: a usage error.
using Command = std::pair<CLI::App*, std::function<void()>>;

struct AddOptions {
  std::vector<std::string> words;
  std::size_t pick = 1;
  double latitude = 0;
  double longitude = 0;
  std::string name;
  std::optional<std::string> region;
  std::optional<std::string> country;
};

Command setUpAdd(CLI::App& places) {
  auto* add = places.add_subcommand(
      "add",
      platform::localized(
          "Add the first (or --pick N-th) search result for TEXT, or the place given by --lat, --lon and --name"));
  auto options = std::make_shared<AddOptions>();
  auto* text = add->add_option("TEXT", options->words, platform::localized("The place to search for"));
  add->add_option("--pick", options->pick, platform::localized("Add the N-th search result instead of the first"))
      ->check(positionNumber())
      ->needs(text);
  auto* lat = add->add_option("--lat", options->latitude, platform::localized("Latitude in degrees, north positive"))
                  ->check(degrees(90));
  auto* lon = add->add_option("--lon", options->longitude, platform::localized("Longitude in degrees, east positive"))
                  ->check(degrees(180));
  auto* name = add->add_option("--name", options->name, platform::localized("The name the widgets show"));
  add->add_option("--region", options->region, platform::localized("Region or state, shown under the name"))
      ->needs(lat);
  add->add_option("--country", options->country, platform::localized("Country, shown under the name"))->needs(lat);
  text->excludes(lat)->excludes(lon)->excludes(name);
  lat->needs(lon)->needs(name);
  lon->needs(lat);
  name->needs(lat);
  return {add, [options, text, lat] {
            if (text->count() == 0 && lat->count() == 0)
              throw CLI::ValidationError("places add",
                                         platform::localized("give TEXT to search for, or --lat, --lon and --name"));
            Place place;
            std::size_t matches = 0;
            if (text->count() > 0) {
              std::string query = joined(options->words);
              if (blank(query))
                throw CLI::ValidationError("TEXT", platform::localized("the text to search for is empty"));
              auto found = candidates(query);
              if (options->pick > found.size())
                throw Failure(platform::localizedMessage(
                    "the search for \"{query}\" found only {count, plural, one {# place} other {# places}}",
                    {{"query", query}, {"count", static_cast<std::int64_t>(found.size())}}));
              place = found[options->pick - 1];
              matches = found.size();
            } else {
              if (blank(options->name)) throw CLI::ValidationError("--name", platform::localized("the name is empty"));
              place =
                  Place{options->name, options->region, options->country, options->latitude, options->longitude, false};
            }
            SnapshotFile::update([&](SharedStore::Snapshot& s) { Places::add(s, place); });
            const std::string below = place.subtitle();
            const std::string added = place.name + (below.empty() ? "" : " (" + below + ")");
            if (matches > 1)
              std::cout << platform::localizedMessage("Added {place}; {count} matches, --pick N for another",
                                                      {{"place", added}, {"count", std::to_string(matches)}});
            else
              std::cout << platform::localizedMessage("Added {place}", {{"place", added}});
            std::cout << "\n";
          }};
}

// A command that changes the place named by id or name.
Command setUpKeyed(CLI::App& places, const std::string& name, const std::string& description,
                   std::function<void(SharedStore::Snapshot&, const std::string&)> edit) {
  auto* command = places.add_subcommand(name, description);
  auto words = std::make_shared<std::vector<std::string>>();
  command
      ->add_option("ID|NAME", *words,
                   platform::localized("The place's id or position (as `brisel-app places` lists them) or its name"))
      ->required();
  return {command, [words, edit] {
            std::string key = joined(*words);
            SnapshotFile::update([&](SharedStore::Snapshot& s) { edit(s, key); });
          }};
}

std::vector<Command> setUpCommands(CLI::App& app) {
  std::vector<Command> commands;

  auto* places =
      app.add_subcommand("places", platform::localized("List the saved places (position, selected mark, id, name, "
                                                       "region and country, coordinates), or change them"));
  places->require_subcommand(0, 1);
  // For the shell completions: the saved places' names, one a line. Hidden
  // (no group), since only the completion scripts ask for it.
  auto namesOnly = std::make_shared<bool>(false);
  places->add_flag("--names", *namesOnly, platform::localized("Print only the saved places' names, one a line"))
      ->group("");
  commands.emplace_back(places, [namesOnly] {
    if (!*namesOnly) return listPlaces();
    for (const Place& p : SnapshotFile::read().places) std::cout << p.name << "\n";
  });

  auto* search =
      places->add_subcommand("search", platform::localized("Show the places the search service finds for TEXT"));
  auto query = std::make_shared<std::vector<std::string>>();
  search->add_option("TEXT", *query, platform::localized("The place to search for"))->required();
  commands.emplace_back(search, [query] {
    if (blank(joined(*query)))
      throw CLI::ValidationError("TEXT", platform::localized("the text to search for is empty"));
    printCandidates(candidates(joined(*query)));
  });

  commands.push_back(setUpAdd(*places));
  commands.push_back(
      setUpKeyed(*places, "remove",
                 platform::localized("Remove a saved place; removing the selected one selects the first that remains"),
                 Places::remove));
  commands.push_back(setUpKeyed(
      *places, "select", platform::localized("Select the place the Now widget shows and the Cities widget lists first"),
      Places::select));
  auto position = std::make_shared<std::size_t>(0);
  commands.push_back(
      setUpKeyed(*places, "move", platform::localized("Move a saved place to another position in the list"),
                 [position](SharedStore::Snapshot& s, const std::string& key) { Places::move(s, key, *position); }));
  commands.back()
      .first->add_option("--to", *position, platform::localized("The new position, 1 for the top"))
      ->required()
      ->check(positionNumber());

  auto* reset = places->add_subcommand(
      "reset",
      platform::localized("Move the snapshot aside, keeping it as a backup beside it, and start from an empty list"));
  commands.emplace_back(reset, [] {
    if (auto backup = SnapshotFile::reset())
      std::cout << platform::localizedMessage("Kept the old snapshot as {file}", {{"file", backup->string()}}) << "\n";
  });

  auto* unit = app.add_subcommand("unit", platform::localized("Choose the temperature unit the widgets show"));
  auto unitName = std::make_shared<std::string>();
  unit->add_option("UNIT", *unitName,
                   platform::localized("celsius or fahrenheit; without it, the unit in use is printed"))
      ->check(CLI::IsMember({"celsius", "fahrenheit"}));
  commands.emplace_back(unit, [unitName] {
    if (unitName->empty()) {
      std::cout << SnapshotFile::read().unit.rawValue() << "\n";
      return;
    }
    SnapshotFile::update([&](SharedStore::Snapshot& s) { s.unit = *TempUnit::fromRaw(*unitName); });
  });

  auto* open = app.add_subcommand(
      "open", platform::localized("Open a brisel://place?id=… link: select the saved place it names"));
  auto url = std::make_shared<std::string>();
  open->add_option("URL", *url, platform::localized("The link, as a Cities widget row gives it"))->required();
  commands.emplace_back(open, [url] {
    SnapshotFile::update([&](SharedStore::Snapshot& s) { Places::open(s, *url); });
    // The running window follows the file; the link also brings it forward.
    raiseRunningWindow();
  });

  auto* controls = app.add_subcommand(
      "controls",
      platform::localized(
          "Draw every control of the app in every state, light and dark, into one picture, with the laid-out "
          "view tree of each beside it (FILE.tree.json)"));
  auto sheet = std::make_shared<std::string>();
  controls->add_option("--out", *sheet, platform::localized("The picture to write, a PNG"))->required();
  commands.emplace_back(controls, [sheet] {
    if (blank(*sheet)) throw CLI::ValidationError("--out", platform::localized("the file name is empty"));
    writeControlsSheet(*sheet);
    std::cout << platform::localizedMessage("Wrote {picture} and {tree}",
                                            {{"picture", *sheet}, {"tree", ui::treePath(*sheet).string()}})
              << "\n";
  });
  for (auto& command : setUpDesktopCommands(app)) commands.push_back(command);
  return commands;
}

// How many single-letter edits turn `a` into `b`.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A word where a command is expected that names none: what to say instead
// of CLI11's "not expected", with the nearest command when one is close.
std::optional<std::string> unknownCommand(CLI::App& app, const std::vector<std::string>& args) {
  CLI::App* level = &app;
  std::string path = "brisel-app";
  for (const auto& arg : args) {
    if (arg.empty() || arg[0] == '-') return std::nullopt;
    const auto subcommands = level->get_subcommands({});
    if (subcommands.empty()) return std::nullopt;
    if (!level->get_options([](const CLI::Option* o) { return o->get_positional(); }).empty()) return std::nullopt;
    CLI::App* next = nullptr;
    std::string nearest;
    std::size_t best = std::string::npos;
    for (CLI::App* sub : subcommands) {
      if (sub->get_name() == arg) next = sub;
      const std::size_t d = editDistance(arg, sub->get_name());
      if (d < best) {
        best = d;
        nearest = sub->get_name();
      }
    }
    if (!next) {
      if (best <= std::max<std::size_t>(1, arg.size() / 3))
        return platform::localizedMessage("{command}: unknown command \"{word}\"; did you mean \"{nearest}\"?",
                                          {{"command", path}, {"word", arg}, {"nearest", nearest}});
      return platform::localizedMessage("{command}: unknown command \"{word}\"", {{"command", path}, {"word", arg}});
    }
    level = next;
    path += " " + arg;
  }
  return std::nullopt;
}

bool isBriselLink(const std::string& argument) {
  std::string scheme = argument.substr(0, argument.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return argument.find(':') != std::string::npos && scheme == "brisel";
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  CLI::App app{
      platform::localized("Brisel's host application: keeps the saved places, the selected place and the unit that the "
                          "widgets show. Without a command it opens its window."),
      "brisel-app"};
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", std::string("brisel-app ") + config::version,
                       platform::localized("Print the version and exit"));
  auto commands = setUpCommands(app);
  wk::localizeHelp(app);

  // The desktop hands a link over as the only argument ("brisel-app %u").
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && isBriselLink(args[0])) args.insert(args.begin(), "open");
  if (auto unknown = unknownCommand(app, args)) {
    std::cerr << *unknown << "\n" << platform::localized("Run with --help for more information.") << "\n";
    return 2;
  }
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the message (or the help); a usage error exits with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  try {
    platform::settings::loadAtStart();
    // The deepest command named runs: "places add" rather than "places".
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
      if (it->first->parsed()) {
        it->second();
        return 0;
      }
    return runWindow(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  } catch (const std::exception& e) {
    // Messages quote names and links as they came.
    std::cerr << "brisel-app: " << platform::text::printable(e.what()) << "\n";
    return 1;
  }
}

}  // namespace brisel::app
