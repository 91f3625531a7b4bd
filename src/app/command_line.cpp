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
#include "app/failure.hpp"
#include "app/places.hpp"
#include "app/snapshot_file.hpp"
#include "app/table.hpp"
#include "platform/foundation/http.hpp"
#include "platform/foundation/json.hpp"
#include "platform/foundation/text.hpp"
#include "platform/ui/render.hpp"
#include "service/open_meteo.hpp"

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
          return "must be a number of degrees from -" + std::to_string(limit) + " to " + std::to_string(limit) +
                 ", not " + input;
        return {};
      },
      "DEGREES");
}

// The service's candidates, or a Failure that says why there are none to show.
std::vector<Place> search(const std::string& query) {
  try {
    return OpenMeteo::checkedSearch(query);
  } catch (const platform::http::TransportError& e) {
    throw Failure(std::string("place search failed: the search service cannot be reached: ") + e.what());
  } catch (const OpenMeteo::Failure& e) {
    std::string status = e.status() ? " with HTTP status " + std::to_string(*e.status()) : "";
    throw Failure("place search failed: the search service answered" + status);
  } catch (const platform::json::DecodingError& e) {
    throw Failure(std::string("place search failed: the search service's answer is not a list of places (") + e.what() +
                  ")");
  }
}

std::vector<Place> candidates(const std::string& query) {
  auto found = search(query);
  if (found.empty()) throw Failure("no place found for \"" + query + "\"");
  return found;
}

void listPlaces() {
  auto snapshot = SnapshotFile::read();
  if (snapshot.places.empty()) {
    std::cerr << "No places saved yet; add one with: brisel-app places add NAME\n";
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
      "add", "Add the first (or --pick N-th) search result for TEXT, or the place given by --lat, --lon and --name");
  auto options = std::make_shared<AddOptions>();
  auto* text = add->add_option("TEXT", options->words, "The place to search for");
  add->add_option("--pick", options->pick, "Add the N-th search result instead of the first")
      ->check(CLI::PositiveNumber)
      ->needs(text);
  auto* lat = add->add_option("--lat", options->latitude, "Latitude in degrees, north positive")->check(degrees(90));
  auto* lon = add->add_option("--lon", options->longitude, "Longitude in degrees, east positive")->check(degrees(180));
  auto* name = add->add_option("--name", options->name, "The name the widgets show");
  add->add_option("--region", options->region, "Region or state, shown under the name")->needs(lat);
  add->add_option("--country", options->country, "Country, shown under the name")->needs(lat);
  text->excludes(lat)->excludes(lon)->excludes(name);
  lat->needs(lon)->needs(name);
  lon->needs(lat);
  name->needs(lat);
  return {add, [options, text, lat] {
            if (text->count() == 0 && lat->count() == 0)
              throw CLI::ValidationError("places add", "give TEXT to search for, or --lat, --lon and --name");
            Place place;
            if (text->count() > 0) {
              std::string query = joined(options->words);
              if (blank(query)) throw CLI::ValidationError("TEXT", "the text to search for is empty");
              auto found = candidates(query);
              if (options->pick > found.size())
                throw Failure("the search for \"" + query + "\" found only " + std::to_string(found.size()) +
                              (found.size() == 1 ? " place" : " places"));
              place = found[options->pick - 1];
            } else {
              if (blank(options->name)) throw CLI::ValidationError("--name", "the name is empty");
              place =
                  Place{options->name, options->region, options->country, options->latitude, options->longitude, false};
            }
            SnapshotFile::update([&](SharedStore::Snapshot& s) { Places::add(s, place); });
          }};
}

// A command that changes the place named by id or name.
Command setUpKeyed(CLI::App& places, const std::string& name, const std::string& description,
                   std::function<void(SharedStore::Snapshot&, const std::string&)> edit) {
  auto* command = places.add_subcommand(name, description);
  auto words = std::make_shared<std::vector<std::string>>();
  command->add_option("ID|NAME", *words, "The place's id (as `brisel-app places` lists it) or its name")->required();
  return {command, [words, edit] {
            std::string key = joined(*words);
            SnapshotFile::update([&](SharedStore::Snapshot& s) { edit(s, key); });
          }};
}

std::vector<Command> setUpCommands(CLI::App& app) {
  std::vector<Command> commands;

  auto* places = app.add_subcommand("places",
                                    "List the saved places (position, selected mark, id, name, "
                                    "region and country, coordinates), or change them");
  places->require_subcommand(0, 1);
  commands.emplace_back(places, listPlaces);

  auto* search = places->add_subcommand("search", "Show the places the search service finds for TEXT");
  auto query = std::make_shared<std::vector<std::string>>();
  search->add_option("TEXT", *query, "The place to search for")->required();
  commands.emplace_back(search, [query] {
    if (blank(joined(*query))) throw CLI::ValidationError("TEXT", "the text to search for is empty");
    printCandidates(candidates(joined(*query)));
  });

  commands.push_back(setUpAdd(*places));
  commands.push_back(setUpKeyed(*places, "remove",
                                "Remove a saved place; removing the selected one selects the first that remains",
                                Places::remove));
  commands.push_back(setUpKeyed(
      *places, "select", "Select the place the Now widget shows and the Cities widget lists first", Places::select));
  auto position = std::make_shared<std::size_t>(0);
  commands.push_back(
      setUpKeyed(*places, "move", "Move a saved place to another position in the list",
                 [position](SharedStore::Snapshot& s, const std::string& key) { Places::move(s, key, *position); }));
  commands.back()
      .first->add_option("--to", *position, "The new position, 1 for the top")
      ->required()
      ->check(CLI::PositiveNumber);

  auto* reset = places->add_subcommand(
      "reset", "Move the snapshot aside, keeping it as a backup beside it, and start from an empty list");
  commands.emplace_back(reset, [] {
    if (auto backup = SnapshotFile::reset()) std::cout << "Kept the old snapshot as " << backup->string() << "\n";
  });

  auto* unit = app.add_subcommand("unit", "Choose the temperature unit the widgets show");
  auto unitName = std::make_shared<std::string>();
  unit->add_option("UNIT", *unitName, "celsius or fahrenheit")
      ->required()
      ->check(CLI::IsMember({"celsius", "fahrenheit"}));
  commands.emplace_back(unit, [unitName] {
    SnapshotFile::update([&](SharedStore::Snapshot& s) { s.unit = *TempUnit::fromRaw(*unitName); });
  });

  auto* open = app.add_subcommand("open", "Open a brisel://place?id=… link: select the saved place it names");
  auto url = std::make_shared<std::string>();
  open->add_option("URL", *url, "The link, as a Cities widget row gives it")->required();
  commands.emplace_back(open, [url] {
    SnapshotFile::update([&](SharedStore::Snapshot& s) { Places::open(s, *url); });
    // The running window follows the file; the link also brings it forward.
    raiseRunningWindow();
  });

  auto* controls = app.add_subcommand(
      "controls",
      "Draw every control of the app in every state, light and dark, into one picture, with the laid-out "
      "view tree of each beside it (FILE.tree.json)");
  auto sheet = std::make_shared<std::string>();
  controls->add_option("--out", *sheet, "The picture to write, a PNG")->required();
  commands.emplace_back(controls, [sheet] {
    if (blank(*sheet)) throw CLI::ValidationError("--out", "the file name is empty");
    writeControlsSheet(*sheet);
    std::cout << "Wrote " << *sheet << " and " << ui::treePath(*sheet).string() << "\n";
  });
  return commands;
}

bool isBriselLink(const std::string& argument) {
  std::string scheme = argument.substr(0, argument.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return argument.find(':') != std::string::npos && scheme == "brisel";
}

}  // namespace

int runCommandLine(int argc, char** argv) {
  CLI::App app{
      "Brisel's host application: keeps the saved places, the selected place and the unit that the "
      "widgets show. Without a command it opens its window.",
      "brisel-app"};
  app.require_subcommand(0, 1);
  auto commands = setUpCommands(app);

  // The desktop hands a link over as the only argument ("brisel-app %u").
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && isBriselLink(args[0])) args.insert(args.begin(), "open");
  std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
  try {
    app.parse(args);
  } catch (const CLI::ParseError& e) {
    // CLI11 prints the message (or the help); a usage error exits with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }
  try {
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
