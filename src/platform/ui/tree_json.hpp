// The laid-out tree as JSON: what the host writes beside each picture
// (FILE.tree.json) and what tests and tools read a layout by. Each node is
// {"type", "frame": [x, y, width, height], its tooltip as "help", its fields,
// "children"}, frames to 1/1000 point.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/ui/fields.hpp"
#include "platform/ui/layout.hpp"

namespace brisel::ui {

nlohmann::ordered_json treeJson(const LaidOutNode& node);
nlohmann::ordered_json fieldJson(const FieldValue& value);

}  // namespace brisel::ui
