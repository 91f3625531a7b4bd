/*
 * Turns the desktop host's placement list into JSON text and back, and answers small lookups on
 * it. Decoding walks the array once, checks each item field by field and throws at the first thing
 * wrong, so a caller gets a whole list or none. Family and appearance names are read by trying
 * each value against the function that writes them, so the two directions share one spelling.
 */
#include "widgets/host/placements.hpp"

#include <algorithm>
#include <set>

#include "platform/foundation/json.hpp"
#include "platform/foundation/localization.hpp"
#include "widgets/host/host_options.hpp"

namespace brisel::wk {

namespace json = platform::json;

// Starting from 0 makes an empty list give 1, the smallest id decodePlacements accepts. Gaps are
// not filled: ids 1 and 4 give 5.
int Placements::nextID() const {
  int largest = 0;
  for (const auto& w : widgets) largest = std::max(largest, w.id);
  return largest + 1;
}

// The pointer leads into `widgets`, so it lasts only until that vector grows, shrinks or is
// replaced; null when no placement has the id.
Placement* Placements::find(int id) {
  auto it = std::find_if(widgets.begin(), widgets.end(), [id](const Placement& w) { return w.id == id; });
  return it == widgets.end() ? nullptr : &*it;
}

std::optional<ui::WidgetFamily> systemFamily(const std::string& name) {
  for (auto f : {ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium, ui::WidgetFamily::systemLarge})
    if (familyName(f) == name) return f;
  return std::nullopt;
}

std::string appearanceName(PlacedAppearance appearance) {
  switch (appearance) {
    case PlacedAppearance::light: return "light";
    case PlacedAppearance::dark: return "dark";
    case PlacedAppearance::follow: break;
  }
  return "follow";
}

std::optional<PlacedAppearance> placedAppearance(const std::string& name) {
  for (auto a : {PlacedAppearance::follow, PlacedAppearance::light, PlacedAppearance::dark})
    if (appearanceName(a) == name) return a;
  return std::nullopt;
}

Placements decodePlacements(const std::string& text) {
  const json::Value root = json::parse(text);
  // The result goes unused: the call is here for its check that the root is an object.
  json::object(root, "");
  auto list = root.find("widgets");
  if (list == root.end()) json::valueNotFound("widgets", "a key");
  if (!list->is_array()) json::typeMismatch("widgets", "an array", *list);
  const json::Value& items = *list;
  Placements out;
  std::set<int> ids;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string path = "widgets[" + std::to_string(i) + "]";
    const json::Value& item = json::object(items[i], path);
    Placement p;
    p.id = json::required<int>(item, "id", path);
    // The set refuses a repeated id: with ids 1, 2, 1 the error names widgets[2].id, the later of
    // the two.
    if (p.id <= 0 || !ids.insert(p.id).second)
      throw json::DecodingError(path + ".id", platform::localizedMessage("not a positive id of its own: {id}",
                                                                         {{"id", std::to_string(p.id)}}));
    p.kind = json::required<std::string>(item, "kind", path);
    if (p.kind != "now" && p.kind != "cities")
      throw json::DecodingError(path + ".kind", platform::localizedMessage("unknown kind {kind}", {{"kind", p.kind}}));
    auto family = json::required<std::string>(item, "family", path);
    auto f = systemFamily(family);
    if (!f)
      throw json::DecodingError(path + ".family",
                                platform::localizedMessage("unknown family {family}", {{"family", family}}));
    p.family = *f;
    // Only monitor, animate and appearance may be left out; the values that stand in are the ones
    // a new Placement starts with.
    p.monitor = json::optional<std::string>(item, "monitor", path).value_or("");
    p.x = json::required<int>(item, "x", path);
    p.y = json::required<int>(item, "y", path);
    p.animate = json::optional<bool>(item, "animate", path).value_or(false);
    auto appearance = json::optional<std::string>(item, "appearance", path).value_or("follow");
    auto a = placedAppearance(appearance);
    if (!a)
      throw json::DecodingError(path + ".appearance", platform::localizedMessage("unknown appearance {appearance}",
                                                                                 {{"appearance", appearance}}));
    p.appearance = *a;
    out.widgets.push_back(std::move(p));
  }
  return out;
}

// Writes every field, defaults included, and in this order, since OrderedValue keeps keys as they
// were given.
std::string encodePlacements(const Placements& placements) {
  json::OrderedValue list = json::OrderedValue::array();
  for (const auto& p : placements.widgets)
    list.push_back({{"id", p.id},
                    {"kind", p.kind},
                    {"family", familyName(p.family)},
                    {"monitor", p.monitor},
                    {"x", p.x},
                    {"y", p.y},
                    {"animate", p.animate},
                    {"appearance", appearanceName(p.appearance)}});
  return json::OrderedValue{{"widgets", list}}.dump(1) + "\n";
}

}  // namespace brisel::wk
