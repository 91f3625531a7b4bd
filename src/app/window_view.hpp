// The window's content as a view tree built from the app's controls: the
// card of saved places with the unit, the search results, and the preview
// card whose two widget slots the window fills with live widgets. Every
// control hands a typed action to the dispatcher, and every control, card
// and preview carries what a screen reader says of it in an "Accessible"
// node of the tree, which the window mirrors as GTK widgets.
#pragma once

#include <cstddef>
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
// The width that shows the two columns side by side; below `narrowWidth`
// they stand one above the other.
inline constexpr double contentWidth = 820;
inline constexpr double contentHeight = 680;
inline constexpr double narrowWidth = 700;
// The narrowest content the window lays out, for a 360-point screen.
inline constexpr double minimumContentWidth = 340;

// The size the Cities widget is previewed in.
inline constexpr ui::WidgetFamily citiesPreviewFamily = ui::WidgetFamily::systemMedium;

// What a control does, with its argument: a saved place's id, a search
// result's index, a unit, a preview size, or a desktop widget's kind and
// size or its position in the list of placed widgets. Built only by the functions
// below, so every action that can be expressed is one the window runs.
struct Action {
  enum class Kind {
    refresh,
    select,
    moveUp,
    moveDown,
    remove,
    add,
    unit,
    size,
    undo,
    reset,
    addToDesktop,
    removeWidget
  };
  Kind kind = Kind::refresh;
  std::string place;
  std::size_t result = 0;
  TempUnit unit;
  ui::WidgetFamily family = ui::WidgetFamily::systemMedium;
  std::string widget;  // "now" or "cities"

  static Action refresh() { return of(Kind::refresh); }
  static Action undo() { return of(Kind::undo); }
  static Action reset() { return of(Kind::reset); }
  static Action select(std::string id) { return of(Kind::select, std::move(id)); }
  static Action moveUp(std::string id) { return of(Kind::moveUp, std::move(id)); }
  static Action moveDown(std::string id) { return of(Kind::moveDown, std::move(id)); }
  static Action remove(std::string id) { return of(Kind::remove, std::move(id)); }
  static Action add(std::size_t index) {
    Action a = of(Kind::add);
    a.result = index;
    return a;
  }
  static Action setUnit(TempUnit unit) {
    Action a = of(Kind::unit);
    a.unit = unit;
    return a;
  }
  static Action size(ui::WidgetFamily family) {
    Action a = of(Kind::size);
    a.family = family;
    return a;
  }
  static Action addToDesktop(std::string widget, ui::WidgetFamily family) {
    Action a = of(Kind::addToDesktop);
    a.widget = std::move(widget);
    a.family = family;
    return a;
  }
  // `index`: the widget's position in the list the window shows.
  static Action removeWidget(std::size_t index) {
    Action a = of(Kind::removeWidget);
    a.result = index;
    return a;
  }

  // The name of the application action that runs it ("remove", "unit", ...).
  const char* name() const;
  // The action in GLib's detailed form, as `gapplication action` and the
  // tree dump write it: "remove('47.000,15.000')", "add(uint32 0)", "refresh".
  std::string detailed() const;
  bool operator==(const Action&) const = default;

 private:
  static Action of(Kind kind, std::string place = {}) {
    Action a;
    a.kind = kind;
    a.place = std::move(place);
    return a;
  }
};

// The preview size a "size" action names, and back.
std::string familyName(ui::WidgetFamily family);
std::optional<ui::WidgetFamily> familyNamed(const std::string& name);

// Runs the action a control names.
using Dispatch = std::function<void(const Action& action)>;

// The content laid out for a window `width` points wide: two columns when
// it is wide enough, one otherwise.
ui::View windowContent(const WindowState& state, const Dispatch& dispatch = nullptr, double width = contentWidth);

// Where the slot for "now" or "cities" lies in a laid-out content tree.
std::optional<gfx::Rect> previewSlot(const ui::LaidOutNode& root, const std::string& widget);

// How tall the content laid out in `root` stands, for the window to scroll.
double contentExtent(const ui::LaidOutNode& root);

// What the preview of a widget says in words: "Innsbruck, 5 degrees, light
// freezing rain; high 9, low −3", one such clause per city.
std::string previewSentence(const BriselEntry& entry);

}  // namespace brisel::app
