#include "platform/ui/tree_json.hpp"

#include <cmath>

namespace brisel::ui {

namespace {

double rounded(double v) {
  // Frames are reported to 1/1000 point: enough for tests and readers, and
  // free of float noise.
  double r = std::round(v * 1000) / 1000;
  return r == 0 ? 0 : r;
}

}  // namespace

nlohmann::ordered_json fieldJson(const FieldValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          return nullptr;
        else
          return v;
      },
      value.variant());
}

nlohmann::ordered_json treeJson(const LaidOutNode& node) {
  nlohmann::ordered_json j;
  j["type"] = node.type;
  j["frame"] = {rounded(node.frame.x), rounded(node.frame.y), rounded(node.frame.width), rounded(node.frame.height)};
  if (node.help) j["help"] = *node.help;
  for (const auto& [name, value] : node.attributes) j[name] = fieldJson(value);
  if (!node.children.empty()) {
    j["children"] = nlohmann::ordered_json::array();
    for (const auto& c : node.children) j["children"].push_back(treeJson(c));
  }
  return j;
}

}  // namespace brisel::ui
