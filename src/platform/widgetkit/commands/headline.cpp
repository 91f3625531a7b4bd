// `brisel headline`: prints the sample forecast's headline for each sample place.
#include <iostream>

#include "platform/widgetkit/command_line.hpp"
#include "widgets/entry.hpp"

namespace brisel::wk {
namespace {

const CommandRegistration registration{Command{
    "headline",
    "Print the headline of the built-in sample forecasts",
    [](CLI::App&) -> std::function<int()> {
      return [] {
        auto entry = BriselEntry::sample(true);
        for (const auto& city : entry.cities) {
          auto reading = city.forecast->reading(entry.date);
          std::cout << city.place.name << ": " << entry.unit.temp(reading.temperature) << "° "
                    << WeatherKind::describe(reading.code) << ". " << city.forecast->headline(entry.unit, entry.date)
                    << "\n";
        }
        return 0;
      };
    },
    true,
}};

}  // namespace
}  // namespace brisel::wk
