// The widget bundle: the Now and Cities widgets with their kinds, providers,
// views, gallery texts and sizes.
#pragma once

#include <nlohmann/json.hpp>

#include "model/entry.hpp"
#include "widgets/host/host.hpp"

namespace brisel {

wk::WidgetConfiguration NowWidget();
wk::WidgetConfiguration CitiesWidget();
// One Now widget, then one Cities widget; the snapshot is their shared file.
wk::WidgetBundle BriselWidgets();

// What the host's manifest records of an entry: sample flag, unit, and each
// city's id, name, whether it has a forecast and whether that is stale.
nlohmann::ordered_json describeEntry(const BriselEntry& entry);

}  // namespace brisel
