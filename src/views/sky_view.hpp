// The widget sky as a view: a canvas the container background can hold.
#pragma once

#include "platform/ui/view.hpp"
#include "scene/widget_sky.hpp"

namespace brisel {

// Reported in the tree dump as a canvas named "WidgetSky" with its kind and
// day flag; its laid-out node carries `sky` as its content, for a host that
// draws the scene itself (the window's live previews).
ui::View skyView(WidgetSky sky);

}  // namespace brisel
