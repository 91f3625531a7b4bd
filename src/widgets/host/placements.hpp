// The widgets a user has put on the desktop and where: the desktop host's
// record, kept as JSON. Each placement has an id that stays with it while it
// is moved or resized, so a running host can tell a moved widget from a new one.
//
//   {"widgets":[{"id":1,"kind":"now","family":"medium","monitor":"HDMI-1",
//                "x":40,"y":60,"animate":false,"appearance":"follow"}]}
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.hpp"

namespace brisel::wk {

enum class PlacedAppearance { follow, light, dark };

struct Placement {
  int id = 0;
  std::string kind;  // the widget's short name: "now" or "cities"
  ui::WidgetFamily family = ui::WidgetFamily::systemMedium;
  // The monitor's connector name ("HDMI-1"); empty: the primary monitor.
  std::string monitor;
  // The widget's top-left corner in points, from the monitor's top-left corner.
  int x = 0;
  int y = 0;
  bool animate = false;
  PlacedAppearance appearance = PlacedAppearance::follow;

  bool operator==(const Placement&) const = default;
};

struct Placements {
  std::vector<Placement> widgets;

  bool operator==(const Placements&) const = default;
  // One more than the largest id in use.
  int nextID() const;
  Placement* find(int id);
};

// Throws platform::json::DecodingError for anything that is not a placement
// list: malformed JSON, a missing or mistyped key, an unknown family,
// appearance or kind, a family outside the system sizes, two widgets with one id.
Placements decodePlacements(const std::string& text);
std::string encodePlacements(const Placements& placements);

// "small", "medium", "large" → the system family; none for anything else.
std::optional<ui::WidgetFamily> systemFamily(const std::string& name);
std::string appearanceName(PlacedAppearance appearance);
std::optional<PlacedAppearance> placedAppearance(const std::string& name);

}  // namespace brisel::wk
