// The window's content as a view tree built from the app's controls: the
// card of saved places with the unit, the search results, and the preview
// card whose two widget slots the window fills with live widgets. Every
// control hands its action name ("select:<id>", "add:<index>",
// "unit:fahrenheit", ...) to the dispatcher and carries it in the tree.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/window_model.hpp"
#include "platform/graphics/geometry.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace brisel::app {

// The preview slots are named nodes of this type in the tree dump, with
// "widget" "now" or "cities"; previewSlot finds them by an anchor of their own.
inline constexpr const char* previewSlotType = "PreviewSlot";
// The smallest window that shows the content uncut.
inline constexpr double contentWidth = 820;
inline constexpr double contentHeight = 680;

// The size the Cities widget is previewed in.
inline constexpr ui::WidgetFamily citiesPreviewFamily = ui::WidgetFamily::systemMedium;

// Runs the action a control names.
using Dispatch = std::function<void(const std::string& action)>;

ui::View windowContent(const WindowState& state, const Dispatch& dispatch = nullptr);

// Where the slot for "now" or "cities" lies in a laid-out content tree.
std::optional<gfx::Rect> previewSlot(const ui::LaidOutNode& root, const std::string& widget);

}  // namespace brisel::app
