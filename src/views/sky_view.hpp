// The widget sky as a view: a canvas the container background can hold.
#pragma once

#include "platform/ui/view.hpp"
#include "scene/widget_sky.hpp"

namespace brisel {

// Reported in the tree dump as a canvas named "WidgetSky" with its kind and day flag.
ui::View skyView(WidgetSky sky);

}  // namespace brisel
