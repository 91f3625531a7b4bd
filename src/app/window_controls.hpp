// The window's controls as GTK sees them. GTK 4.8 shows only widgets to the
// accessibility bus and to keyboard focus, so every card, control and
// preview of the laid-out tree gets a small widget of its own at its frame,
// with the role, name and state the tree gives it. The widgets draw
// nothing: the cards stay one picture drawn by our toolkit (one node for
// GTK to keep), and the focus ring is drawn over it where the focused
// widget stands. Pointer input stays with the surface that shows them.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/geometry.hpp"
#include "platform/ui/layout.hpp"

namespace brisel::app {

// What a key on a control asks for, besides activating it.
enum class ControlKey { remove, moveUp, moveDown };

struct ControlHooks {
  // A control's key: Delete, Alt+Up, Alt+Down on a place's controls.
  std::function<void(ControlKey, const std::string& place)> key;
  // Up from the first search result.
  std::function<void()> leaveResultsUp;
};

// Makes `surface` (a widget whose children are the controls) show the
// controls of `tree`: controls that stood there before (by their key) are
// kept with their focus; new ones are made; the others go. When the focused
// control went, focus moves to the control `fallback` names, if any.
void syncControls(GtkWidget* surface, const ui::LaidOutNode& tree, const ControlHooks& hooks,
                  const std::function<std::optional<std::string>(const std::string& lostKey)>& fallback);

// Places the controls at their frames (in the surface's coordinates).
void allocateControls(GtkWidget* surface);

// Moves focus along the surface's controls in the order they were made
// (the tree's reading order): the focus handler of the surface.
gboolean focusControlsInOrder(GtkWidget* widget, GtkDirectionType direction);

// The frame of the control that has focus, when one of the surface's has.
std::optional<gfx::Rect> focusedControlFrame(GtkWidget* surface);

// Focuses the first control of the list ("places", "results"); whether
// there was one.
bool focusFirstInList(GtkWidget* surface, const std::string& list);

}  // namespace brisel::app
