/*
 * Builds the window's tree of views afresh from a `WindowState`, keeping nothing between builds.
 * `windowContent` arranges one card per subject in one or two columns; each card turns its part of
 * the state into rows, and each control carries an `Action` that goes to the dispatcher when it is
 * used. The previews are only empty slots here: they are anchored by name, so that `previewSlot`
 * can find their frames after the layout and the live widgets can be laid over them.
 * `contentExtent` finds the content's height in the same way, and `previewSentence` puts into
 * words what a preview shows as pixels.
 */
#include "app/window_view.hpp"

#include <algorithm>

#include "app/controls.hpp"
#include "design/tokens.hpp"
#include "model/weather_kind.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/ui/render.hpp"

namespace brisel::app {

// The bare name, which `detailed` puts in front of the parameter. The return after the switch
// covers a value outside the enumeration.
const char* Action::name() const {
  switch (kind) {
    case Kind::refresh: return "refresh";
    case Kind::select: return "select";
    case Kind::moveUp: return "move-up";
    case Kind::moveDown: return "move-down";
    case Kind::remove: return "remove";
    case Kind::add: return "add";
    case Kind::unit: return "unit";
    case Kind::size: return "size";
    case Kind::undo: return "undo";
    case Kind::reset: return "reset";
    case Kind::addToDesktop: return "add-to-desktop";
    case Kind::removeWidget: return "remove-widget";
  }
  return "refresh";
}

// Writes the action with its parameter in the text form of GLib's variants: `undo` alone,
// `add(uint32 3)`, `unit('…')`, or a pair in its own brackets, `add-to-desktop(('now', 'small'))`.
// As the parameter is part of the text, the same kind of action on two places gives two different
// strings, which `control` relies on for its keys.
std::string Action::detailed() const {
  auto quoted = [](const std::string& text) {
    std::string out = "'";
    for (char c : text) {
      // A quote or backslash inside the text would otherwise end or alter the quoted string: a'b
      // becomes 'a\'b'.
      if (c == '\'' || c == '\\') out += '\\';
      out += c;
    }
    return out + "'";
  };
  switch (kind) {
    case Kind::select:
    case Kind::moveUp:
    case Kind::moveDown:
    case Kind::remove: return std::string(name()) + "(" + quoted(place) + ")";
    // Both kinds carry a position in a list, not an id, so the number means something only for the
    // list the tree was built from.
    case Kind::add:
    case Kind::removeWidget: return std::string(name()) + "(uint32 " + std::to_string(result) + ")";
    case Kind::addToDesktop:
      return std::string(name()) + "((" + quoted(widget) + ", " + quoted(familyName(family)) + "))";
    case Kind::unit: return std::string(name()) + "(" + quoted(unit.rawValue()) + ")";
    case Kind::size: return std::string(name()) + "(" + quoted(familyName(family)) + ")";
    default: return name();
  }
}

// Fixed words, not to be translated: they go into action parameters, `familyNamed` reads them
// back, and the messages that name a size choose their wording by them.
std::string familyName(ui::WidgetFamily family) {
  switch (family) {
    case ui::WidgetFamily::systemSmall: return "small";
    case ui::WidgetFamily::systemLarge: return "large";
    default: return "medium";
  }
}

// The inverse of `familyName`, found by trying the three sizes, so the two cannot drift apart.
// Another word, or a differently written one such as "Large", gives nothing.
std::optional<ui::WidgetFamily> familyNamed(const std::string& name) {
  for (auto family : {ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium, ui::WidgetFamily::systemLarge})
    if (familyName(family) == name) return family;
  return std::nullopt;
}

namespace {

using ui::HorizontalAlignment;
using ui::VerticalAlignment;

// The control's action, handed to the dispatcher; its detailed name stays
// in the tree so that tests and tools can find the control that does it.
std::function<void()> act(const Dispatch& dispatch, const Action& action) {
  // Both are captured by copy, since the closure lives on in the tree after the caller's
  // references are gone. An empty dispatcher is allowed and makes the control do nothing, as in a
  // tree built only to be measured.
  return [dispatch, action] {
    if (dispatch) dispatch(action);
  };
}

// What a screen reader says of a view: its role ("button", "radio",
// "place", "card", "preview"), a name that makes sense alone, a
// description, and its state; `key` tells the same control apart from one
// build of the tree to the next.
struct Spoken {
  std::string role = {};
  std::string label = {};
  std::string description = {};
  // `checked` is the state of a radio chip, `selected` that of a saved place's row, and `busy`
  // that of a button whose symbol spins.
  bool checked = false;
  bool selected = false;
  bool busy = false;
  std::string list = {};   // "places", "results": Up and Down move along it
  std::string place = {};  // the saved place the control acts on
};

// The attributes are attached under the name "Accessible" and change nothing in how the view is
// built. The key must stay the same for the same control from build to build, so it should not
// contain anything that varies with its state.
ui::View spoken(const ui::View& view, const std::string& key, const Spoken& s) {
  return view.named("Accessible", {{"key", key},
                                   {"role", s.role},
                                   {"label", s.label},
                                   {"description", s.description},
                                   {"checked", s.checked},
                                   {"selected", s.selected},
                                   {"busy", s.busy},
                                   {"list", s.list},
                                   {"place", s.place}});
}

// The detailed name serves both as the control's action and as its key. A saved place's buttons
// thus keep their keys when the row moves, because the place's id is in them, while a search
// result's key follows its position.
ui::View control(const ui::View& view, const Action& action, const Spoken& s) {
  return spoken(view.named("Action", {{"action", action.detailed()}}), action.detailed(), s);
}

ui::View label(const std::string& text, double size, gfx::Color color) {
  return eyebrow(ui::Text::verbatim(text), color, size);
}

// Shared by the buttons, the gaps and the checkmark that stand in for them, so the ends of the
// rows line up.
constexpr double buttonSize = 26;

// What the window looks a preview slot up by in the laid-out tree.
std::string slotAnchor(const std::string& widget) { return std::string(previewSlotType) + "/" + widget; }

ui::View iconButton(const Dispatch& dispatch, const std::string& symbol, const std::string& help, const Action& action,
                    Spoken s, bool filled = false, bool spinning = false) {
  // Role and busy state are set here whatever the caller passed; a caller gives the label and, for
  // a row in a list, the list and the place.
  s.role = "button";
  s.busy = spinning;
  return control(SquareButton{symbol, help, buttonSize, filled, spinning, act(dispatch, action)}, action, s);
}

// One choice of a group. The title can be as short as "S" or "°C", so a full name is passed for
// the screen reader; which chip is on comes from the state, not from the press.
ui::View chip(const Dispatch& dispatch, const std::string& title, bool on, const Action& action,
              const std::string& name, double width = 44) {
  return control(Chip{title, on, width, 26, act(dispatch, action)}, action,
                 {.role = "radio", .label = name, .checked = on});
}

// Holds a button's place in a row where it has nothing to do.
ui::View buttonGap() { return ui::Rectangle({}).frame(buttonSize, buttonSize).opacity(0); }

// The padding lies inside the stretched frame, so the text starts at the same inset of 17 as the
// rows and fills the card's width.
ui::View note(const std::string& text, gfx::Color color = V3::mute()) {
  return ui::Text::verbatim(text)
      .font(ui::systemFont(12))
      .color(color)
      .view()
      .padding({14, 17, 14, 17})
      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()});
}

ui::View shimmerRow() { return ShimmerBar{}.body().frame(std::nullopt, 14).padding({10, 17, 10, 17}); }

// The name alone may fit several places, so the country follows it, or the subtitle when no
// country is known. With neither, the name stands alone, without a dangling comma.
std::string spokenName(const Place& place) {
  if (place.country) return place.name + ", " + *place.country;
  const std::string below = place.subtitle();
  return below.empty() ? place.name : place.name + ", " + below;
}

ui::View placeText(const Place& place, bool selected) {
  std::vector<ui::View> lines{
      ui::Text::verbatim(place.name)
          .font(V3Font::condensed(16, selected ? V3Font::Weight::demiBold : V3Font::Weight::regular))
          .color(V3::ink())
          .lineLimit(1)};
  std::string below = place.subtitle();
  // The coordinates stand in for an empty subtitle, which also helps to tell two places of the
  // same name apart.
  lines.push_back(label(below.empty() ? place.coordinateLabel() : below, 7, V3::mute()));
  return ui::VStack(HorizontalAlignment::leading, 3, lines);
}

// The rows' padding and the buttons' height give every row, a place's or
// the one left by a removal, the same height, so nothing below moves.
const ui::EdgeInsets rowPadding{4, 17, 4, 12};
// A minimum for the content inside the padding: 44 plus 4 above and 4 below makes 52 points. A row
// that sets its height differently would shift those below it when a removal swaps one for the
// other.
constexpr double rowHeight = 44;

// `index` and `count` refer to the saved places only, without the row of a removed one. They
// decide which arrows appear: of three places, the first has only "down", the last only "up", and
// a single place has neither.
ui::View placeRow(const Dispatch& dispatch, const Place& place, std::size_t index, std::size_t count, bool selected) {
  const std::string id = place.id();
  ui::View mark = ui::RoundedRectangle(5, {selected ? V3::signal() : V3::paper(), V3::ink()}).frame(10, 10);
  // The whole row but its buttons selects the place.
  ui::View choose = control(
      ui::Button(ui::HStack(VerticalAlignment::center, 10, {mark, placeText(place, selected), ui::Spacer()})
                     .frame({.maxWidth = ui::infinity, .minHeight = rowHeight}),
                 act(dispatch, Action::select(id)))
          .help(selected ? platform::localized("Shown in the widgets") : platform::localized("Show in the widgets")),
      Action::select(id),
      {.role = "place", .label = spokenName(place), .selected = selected, .list = "places", .place = id});
  // The buttons stand beside the selecting area, not inside it, so pressing one does not select
  // the place as well.
  std::vector<ui::View> row{choose};
  // The gap keeps the other buttons in their columns: without it, the first row's arrow down would
  // stand where the other rows have their arrow up.
  row.push_back(index > 0 ? iconButton(dispatch, "chevron.up", platform::localized("Move up"), Action::moveUp(id),
                                       {.label = platform::localizedMessage("Move {name} up", {{"name", place.name}}),
                                        .list = "places",
                                        .place = id})
                          : buttonGap());
  row.push_back(index + 1 < count
                    ? iconButton(dispatch, "chevron.down", platform::localized("Move down"), Action::moveDown(id),
                                 {.label = platform::localizedMessage("Move {name} down", {{"name", place.name}}),
                                  .list = "places",
                                  .place = id})
                    : buttonGap());
  row.push_back(iconButton(
      dispatch, "xmark", platform::localized("Remove"), Action::remove(id),
      {.label = platform::localizedMessage("Remove {name}", {{"name", place.name}}), .list = "places", .place = id}));
  // The name and its values do not show; they let the row and its state be found in the laid-out
  // tree.
  return hairline(ui::HStack(VerticalAlignment::center, 6, row).padding(rowPadding), Edge::bottom)
      .named("PlaceRow", {{"id", id}, {"selected", selected}});
}

// Where a removed place stood, for as long as it can be put back: its
// row's height, so the × under the pointer stays where it was.
ui::View removedRow(const Dispatch& dispatch, const Place& place) {
  // The action needs no parameter, because the state holds one removed place at a time. The label
  // names the place, since "UNDO" alone does not say what comes back.
  ui::View undo =
      control(Chip{"UNDO", false, 56, buttonSize, act(dispatch, Action::undo())}, Action::undo(),
              {.role = "button", .label = platform::localizedMessage("Undo removing {name}", {{"name", place.name}})});
  return hairline(ui::HStack(VerticalAlignment::center, 10,
                             {ui::Text::verbatim(platform::localizedMessage("{name} removed", {{"name", place.name}}))
                                  .font(ui::systemFont(12))
                                  .color(V3::mute())
                                  .lineLimit(1)
                                  .view(),
                              ui::Spacer(), undo})
                      .frame({.maxWidth = ui::infinity, .minHeight = rowHeight})
                      .padding(rowPadding),
                  Edge::bottom)
      .named("RemovedRow", {{"id", place.id()}});
}

// An unreadable snapshot: where it is, and the way out.
ui::View brokenBanner(const WindowState& state, const Dispatch& dispatch) {
  // The description tells what a press does to the file before it is done, as the list starts
  // empty afterwards.
  ui::View reset =
      control(BarButton{platform::localized("Reset"), BarButton::Kind::signal, 30, act(dispatch, Action::reset())},
              Action::reset(),
              {.role = "button",
               .label = platform::localized("Reset"),
               .description = platform::localizedMessage("Moves {path} aside as a backup and starts from an empty list",
                                                         {{"path", state.snapshotPath}})});
  return hairline(ui::VStack(HorizontalAlignment::leading, 8,
                             {ui::Text::verbatim(platform::localizedMessage("The saved places cannot be read: {path}",
                                                                            {{"path", state.snapshotPath}}))
                                  .font(ui::systemFont(12))
                                  .color(V3::ink())
                                  .view(),
                              reset})
                      .padding({12, 17, 12, 17})
                      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()}),
                  Edge::bottom)
      .named("BrokenSnapshot", {{"path", state.snapshotPath}});
}

// The key is made from the name, so two cards in one tree need different names.
ui::View card(const WidgetCard& card, const std::string& name, const std::string& description) {
  return spoken(card, "card:" + name, {.role = "card", .label = name, .description = description});
}

// Rows come in a fixed order: the banner of an unreadable file, the places with the removed one
// among them, the notes, and the choice of unit last. The card's status line then sums up the most
// pressing of these.
ui::View placesCard(const WindowState& state, const Dispatch& dispatch) {
  std::vector<ui::View> rows;
  if (state.snapshotError) rows.push_back(brokenBanner(state, dispatch));
  const auto& places = state.snapshot.places;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // The removed place is no longer in the list, so its index is now that of the place that
    // followed it. After B is taken from A, B, C, the list is A, C and the index 1: the row goes
    // in before C, where B stood.
    if (state.removed && state.removed->index == i) rows.push_back(removedRow(dispatch, state.removed->place));
    rows.push_back(placeRow(dispatch, places[i], i, places.size(), state.snapshot.selectedID == places[i].id()));
  }
  // The loop does not reach the index of a place that was last, nor one beyond a list that has
  // since become shorter; the row then goes to the end. Removing C from A, B, C leaves index 2 in
  // a list of two.
  if (state.removed && state.removed->index >= places.size())
    rows.push_back(removedRow(dispatch, state.removed->place));
  // With the only place just removed, its undo row stands here and the note waits until that row
  // is gone.
  if (places.empty() && !state.removed)
    rows.push_back(note(platform::localized("No places yet: search for one above.")));
  if (state.editError) rows.push_back(note(*state.editError, V3::signal()));
  // Both chips take their state from this one value, so exactly one of them is on.
  const bool fahrenheit = state.snapshot.unit == TempUnit::fahrenheit;
  rows.push_back(
      ui::HStack(
          VerticalAlignment::center, 8,
          {label(platform::localized("Unit"), 7.5, V3::whisper()), ui::Spacer(),
           chip(dispatch, "°C", !fahrenheit, Action::setUnit(TempUnit::celsius), platform::localized("Celsius")),
           chip(dispatch, "°F", fahrenheit, Action::setUnit(TempUnit::fahrenheit), platform::localized("Fahrenheit"))})
          .padding({12, 17, 12, 17}));
  std::string status = forecastStatus(state);
  gfx::Color color = state.fetchFailed || state.offline ? V3::signal() : V3::mute();
  // These two failures replace the status of the forecasts, and an unreadable file comes before a
  // failed change. The line only names the problem; the banner or the note among the rows gives
  // the details.
  if (state.snapshotError || state.editError) {
    status = state.snapshotError ? platform::localized("Snapshot unreadable") : platform::localized("Change failed");
    color = V3::signal();
  }
  // The message picks the plural form and puts the number in place of the #: "1 place", "3
  // places". A removed place that can still be put back is not counted.
  const std::string count = platform::localizedMessage("{count, plural, one {# place} other {# places}}",
                                                       {{"count", static_cast<std::int64_t>(places.size())}});
  // The button's symbol spins as long as a fetch runs. The spoken description joins count and
  // status, as in "3 places; Updated 10:20", and leaves out the semicolon when there is no status.
  return card(WidgetCard(platform::localized("Saved places"), count, status, color,
                         iconButton(dispatch, "arrow.clockwise", platform::localized("Fetch the forecasts again"),
                                    Action::refresh(), {.label = platform::localized("Refresh the forecasts")}, false,
                                    state.fetching),
                         ui::VStack(HorizontalAlignment::leading, 0, rows)),
              "Saved places", status.empty() ? count : count + "; " + status);
}

ui::View searchCard(const WindowState& state, const Dispatch& dispatch) {
  std::vector<ui::View> rows;
  // Results still in the state are hidden during a search, so none can be added while its answer
  // is awaited.
  if (state.searching) {
    for (int i = 0; i < 3; ++i) rows.push_back(shimmerRow());
  } else {
    for (std::size_t i = 0; i < state.results.size(); ++i) {
      const Place& place = state.results[i];
      bool saved = false;
      // Compared by id, as names repeat. Each result is checked against the whole saved list, and
      // since the tree is built anew from the state, the checkmark appears once an added place is
      // in the snapshot.
      for (const auto& p : state.snapshot.places) saved = saved || p.id() == place.id();
      // The checkmark has the button's size, so the row does not change when "plus" turns into it.
      // It has no action: a place already saved cannot be added from here.
      ui::View add = saved
                         ? ui::Image::systemName("checkmark")
                               .font(10, gfx::FontWeight::semibold)
                               .monochrome(V3::mute())
                               .view()
                               .frame(buttonSize, buttonSize)
                               .help(platform::localized("Saved"))
                         : iconButton(dispatch, "plus", platform::localized("Add to the saved places"), Action::add(i),
                                      {.label = platform::localizedMessage("Add {name}", {{"name", spokenName(place)}}),
                                       .list = "results"},
                                      true);
      rows.push_back(hairline(ui::HStack(VerticalAlignment::center, 10, {placeText(place, false), ui::Spacer(), add})
                                  .padding({6, 17, 6, 12}),
                              Edge::bottom)
                         .named("SearchResult", {{"id", place.id()}, {"name", place.name}}));
    }
  }
  // The hint is for a card with nothing else to say. A search that found no places sets
  // `searchError`, so that message appears as the status and the hint stays away.
  if (!state.searching && state.results.empty() && !state.searchError)
    rows.push_back(note(platform::localized("Type a place name in the search field.")));
  std::string title = state.query.empty() ? platform::localized("Find a place") : "“" + state.query + "”";
  const std::string status = state.searchError.value_or(state.searching ? platform::localized("Searching") : "");
  // The count is spoken only when no search is running and none has failed; "0 results" would
  // otherwise hide the reason.
  const std::string description =
      state.searching     ? platform::localized("Searching")
      : state.searchError ? *state.searchError
                          : platform::localizedMessage("{count, plural, one {# result} other {# results}}",
                                                       {{"count", static_cast<std::int64_t>(state.results.size())}});
  return card(WidgetCard(platform::localized("Search"), title, status, state.searchError ? V3::signal() : V3::mute(),
                         ui::VStack(HorizontalAlignment::leading, 0, rows)),
              platform::localized("Search results"), description);
}

// The chips' letters, the same in every language.
std::string familyLetter(ui::WidgetFamily family) {
  // A size other than small and large gets the medium letter, the same fallback as in `familyName`
  // and `familyWord`.
  switch (family) {
    case ui::WidgetFamily::systemSmall: return "S";
    case ui::WidgetFamily::systemLarge: return "L";
    default: return "M";
  }
}

std::string familyWord(ui::WidgetFamily family) {
  // The translated word, for texts that are shown or spoken. It must not be used where
  // `familyName` is expected, as its value changes with the language.
  switch (family) {
    case ui::WidgetFamily::systemSmall: return platform::localized("Small");
    case ui::WidgetFamily::systemLarge: return platform::localized("Large");
    default: return platform::localized("Medium");
  }
}

// The desktop widget's name in a sentence of its own, with its size.
std::string desktopWidgetName(const std::string& widget, ui::WidgetFamily family) {
  // A widget other than "now" is named as the Cities widget, here and in the two functions below.
  return widget == "now" ? platform::localizedMessage("Now widget, {size}", {{"size", familyWord(family)}})
                         : platform::localizedMessage("Cities widget, {size}", {{"size", familyWord(family)}});
}

std::string addToDesktopName(const std::string& widget, ui::WidgetFamily family) {
  // One whole sentence per widget, with the size chosen inside the message, so that a translation
  // can bend each word to fit. The select keys are the words of `familyName`: "large" gives "Add
  // the large Now widget to the desktop", and "medium" falls under "other".
  return widget == "now"
             ? platform::localizedMessage(
                   "Add the {size, select, small {small} large {large} other {medium}} Now widget to the desktop",
                   {{"size", familyName(family)}})
             : platform::localizedMessage(
                   "Add the {size, select, small {small} large {large} other {medium}} Cities widget to the desktop",
                   {{"size", familyName(family)}});
}

std::string removeFromDesktopName(const std::string& widget, ui::WidgetFamily family) {
  // The keys "small" and "large" must match `familyName` here too; a renamed size would silently
  // be read as medium.
  return widget == "now"
             ? platform::localizedMessage(
                   "Remove the {size, select, small {small} large {large} other {medium}} Now widget from the desktop",
                   {{"size", familyName(family)}})
             : platform::localizedMessage(
                   "Remove the {size, select, small {small} large {large} other {medium}} "
                   "Cities widget from the desktop",
                   {{"size", familyName(family)}});
}

// The widgets placed on the desktop, each with the button that takes it off.
ui::View desktopCard(const WindowState& state, const Dispatch& dispatch) {
  std::vector<ui::View> rows;
  for (std::size_t i = 0; i < state.desktop.size(); ++i) {
    const wk::Placement& p = state.desktop[i];
    // An empty monitor name becomes "none", which selects the wording without a monitor: "At 40,
    // 60" instead of "At 40, 60 on DP-1". The coordinates are passed as text, so their digits
    // appear just as `std::to_string` writes them.
    const std::string where =
        platform::localizedMessage("{monitor, select, none {At {x}, {y}} other {At {x}, {y} on {monitor}}}",
                                   {{"monitor", p.monitor.empty() ? std::string("none") : p.monitor},
                                    {"x", std::to_string(p.x)},
                                    {"y", std::to_string(p.y)}});
    ui::View text = ui::VStack(HorizontalAlignment::leading, 3,
                               {ui::Text::verbatim(desktopWidgetName(p.kind, p.family))
                                    .font(V3Font::condensed(16, V3Font::Weight::regular))
                                    .color(V3::ink())
                                    .lineLimit(1),
                                label(where, 7, V3::mute())});
    // The position goes with the button as its parameter. Two widgets of the same kind and size
    // have the same label, so the description adds where this one stands.
    ui::View remove = iconButton(dispatch, "xmark", platform::localized("Remove from desktop"), Action::removeWidget(i),
                                 {.label = removeFromDesktopName(p.kind, p.family), .description = where});
    rows.push_back(hairline(ui::HStack(VerticalAlignment::center, 10, {text, ui::Spacer(), remove})
                                .frame({.maxWidth = ui::infinity, .minHeight = rowHeight})
                                .padding(rowPadding),
                            Edge::bottom)
                       .named("DesktopWidget", {{"id", p.id}, {"widget", p.kind}}));
  }
  // An empty list counts as "no widgets" only when the record could be read; otherwise the reason
  // is shown instead.
  if (state.desktop.empty() && !state.desktopUnreadable)
    rows.push_back(note(platform::localized("No widgets on the desktop yet: add one from the preview.")));
  if (state.desktopUnreadable) rows.push_back(note(*state.desktopUnreadable, V3::signal()));
  if (state.desktopError) rows.push_back(note(*state.desktopError, V3::signal()));
  const std::string count = platform::localizedMessage("{count, plural, one {# widget} other {# widgets}}",
                                                       {{"count", static_cast<std::int64_t>(state.desktop.size())}});
  const bool failed = state.desktopUnreadable || state.desktopError;
  // When both errors are set, each has its note above, but the status line has room for one, and
  // the unreadable record comes first.
  const std::string status = state.desktopUnreadable ? platform::localized("Record unreadable")
                             : state.desktopError    ? platform::localized("Change failed")
                                                     : "";
  return card(WidgetCard(platform::localized("On the desktop"), count, status, failed ? V3::signal() : V3::mute(),
                         ui::VStack(HorizontalAlignment::leading, 0, rows)),
              platform::localized("On the desktop"), status.empty() ? count : count + "; " + status);
}

// The credit the forecasts' licence asks for, under the cards; read out as
// a line of text of its own.
ui::View creditFooter() {
  // The text is its own label, and the key is fixed, so it stays the same in every language.
  const std::string credit = platform::localized("Weather data by Open-Meteo.com");
  return spoken(ui::Text::verbatim(credit)
                    .font(ui::systemFont(11))
                    .color(V3::mute())
                    .view()
                    .padding({0, 20, 14, 20})
                    .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()}),
                "credit", {.role = "text", .label = credit});
}

// The previews' zoom: what fits the column, no more than twice the widget.
double previewZoom(double columnWidth) {
  // The large widget's width sets the zoom for all sizes, so choosing another size for the Now
  // widget does not change the scale. The 36 points are the card's padding of 18 on both sides: a
  // column of 400 leaves 364 for the widget.
  const double widest = ui::familySize(ui::WidgetFamily::systemLarge).width;
  // At the lower bound the widget may be wider than the space left to it; it is not made smaller
  // than half its size.
  return std::clamp((columnWidth - 36) / widest, 0.5, 2.0);
}

ui::View previewCard(const WindowState& state, const Dispatch& dispatch, double columnWidth) {
  auto familyChip = [&](ui::WidgetFamily family) {
    return chip(dispatch, familyLetter(family), state.nowFamily == family, Action::size(family),
                platform::localizedMessage("{size} Now widget", {{"size", familyWord(family)}}), 30);
  };
  // The chips set the size of the Now widget only; the Cities widget is previewed in one fixed
  // size.
  ui::View chips = ui::HStack(VerticalAlignment::center, 6,
                              {familyChip(ui::WidgetFamily::systemSmall), familyChip(ui::WidgetFamily::systemMedium),
                               familyChip(ui::WidgetFamily::systemLarge)});
  // Until the first forecast is in, the slots breathe where the widgets
  // will stand.
  const bool waiting = state.fetching && !state.entry;
  const double zoom = previewZoom(columnWidth);
  // Builds one slot with its button below. The slot's frame is exactly the widget's size times the
  // zoom, and the painter divides by the widget's size to get the zoom back, so padding added
  // inside the anchored frame would falsify it.
  auto slot = [&](const std::string& widget, ui::WidgetFamily family, const std::optional<BriselEntry>& entry) {
    gfx::Size size = ui::familySize(family);
    // The shimmer is clipped to the widget's rounded corners, so the shape does not jump when the
    // real one takes its place. Otherwise a plain rectangle holds the space that the live preview
    // covers.
    ui::View inside = waiting ? ShimmerBar{}.body().clipShape(ui::cornerRadius(family)) : ui::Rectangle({});
    const std::string name = desktopWidgetName(widget, family);
    // The live preview is laid over the tree as pixels and has no views in it, so its content is
    // put into words here. Without an entry and without a fetch under way there is nothing to say.
    std::string description =
        entry ? previewSentence(*entry) : (waiting ? platform::localized("Waiting for the forecast") : "");
    ui::View preview = spoken(inside.frame(size.width * zoom, size.height * zoom)
                                  .named(previewSlotType, {{"widget", widget}})
                                  .anchor(slotAnchor(widget)),
                              "preview:" + widget, {.role = "preview", .label = name, .description = description});
    // The widget and size shown, put on the desktop as they are.
    const Action place = Action::addToDesktop(widget, family);
    ui::View add = control(
        ui::View(BarButton{platform::localized("Add to desktop"), BarButton::Kind::ink, 30, act(dispatch, place)})
            .frame(size.width * zoom, std::nullopt),
        place, {.role = "button", .label = addToDesktopName(widget, family)});
    return ui::VStack(HorizontalAlignment::leading, 8, {preview, add});
  };
  return card(WidgetCard(platform::localized("Preview"), platform::localized("Live widgets"),
                         waiting ? platform::localized("Fetching") : "", V3::mute(), chips,
                         ui::VStack(HorizontalAlignment::leading, 16,
                                    {slot("now", state.nowFamily, state.nowEntry()),
                                     slot("cities", citiesPreviewFamily, state.citiesEntry())})
                             .padding(18)),
              platform::localized("Preview"), platform::localized("The widgets as they show now"));
}

}  // namespace

ui::View windowContent(const WindowState& state, const Dispatch& dispatch, double width) {
  ui::View content;
  // `width` alone decides between the two arrangements; the height plays no part, as the content
  // takes what it needs.
  if (width >= narrowWidth) {
    // The preview takes its natural 400 points first (the widgets at their
    // own size), then the first column grows to its 420, and the preview
    // takes the rest, zoomed in; a window too narrow for both at their
    // natural sizes zooms the preview out.
    const double room = width - 40 - 20;
    // With a room of 840, the preview gets max(420, 400) = 420 and the first column 420. With 720
    // it gets max(300, 400) = 400, leaving 320. With 640 it gets max(220, 340) = 340, leaving 300.
    // The first column thus stays between 300 and 420 points.
    const double previewWidth = std::max(room - 420, std::min(400.0, room - 300)), left = room - previewWidth;
    content =
        ui::HStack(VerticalAlignment::top, 20,
                   {ui::VStack(HorizontalAlignment::leading, 20,
                               {placesCard(state, dispatch), searchCard(state, dispatch), desktopCard(state, dispatch)})
                        .frame(left, std::nullopt, ui::Alignment::top()),
                    previewCard(state, dispatch, previewWidth).frame(previewWidth, std::nullopt, ui::Alignment::top())})
            .padding(20);
  } else {
    // One value serves as the outer margin and the gap between cards. At a width of 390 it is 8,
    // and the preview card is told 390 - 16 = 374, the width it really gets; a wrong figure there
    // would give the slots the wrong zoom.
    const double padding = width < 400 ? 8 : 16;
    content = ui::VStack(HorizontalAlignment::leading, padding,
                         {placesCard(state, dispatch), searchCard(state, dispatch),
                          previewCard(state, dispatch, width - 2 * padding), desktopCard(state, dispatch)})
                  .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::top()})
                  .padding(padding);
  }
  // The credit goes inside the part anchored as "content", so the measured height includes it. The
  // order of the steps below matters: the anchor is set on the content at its own height, before
  // the frame that stretches to the window; set after it, `contentExtent` would measure the window
  // instead. The background comes last and fills the stretched frame, which the painter counts on
  // when it draws over its canvas without clearing it.
  content = ui::VStack(HorizontalAlignment::leading, 0, {content, creditFooter()});
  // Every card at its own height: the window scrolls what does not fit.
  return content.fixedSize(false, true)
      .anchor("content")
      .frame(
          ui::View::FlexibleFrame{std::nullopt, ui::infinity, std::nullopt, ui::infinity, ui::Alignment::topLeading()})
      .background(ui::Rectangle({V3::desk()}));
}

std::optional<gfx::Rect> previewSlot(const ui::LaidOutNode& root, const std::string& widget) {
  // Made by the same function as when the slot was built, so the two names cannot differ.
  const std::string anchor = slotAnchor(widget);
  // The loop serves to take the first match, if there is one. The frame is in the tree's own
  // coordinates, which the painter uses unchanged to place the preview.
  for (const ui::LaidOutNode* node : root.find([&](const ui::LaidOutNode& n) { return n.anchor == anchor; }))
    return node->frame;
  return std::nullopt;
}

// Measures down to the lower edge of the content, which may lie below the window's. The root's
// height is the fallback for a tree without that anchor.
double contentExtent(const ui::LaidOutNode& root) {
  for (const ui::LaidOutNode* node : root.find([](const ui::LaidOutNode& n) { return n.anchor == "content"; }))
    return node->frame.maxY();
  return root.frame.height;
}

namespace {

// A whole number as the widgets write it, with a real minus sign.
std::string degrees(std::int64_t value) { return value < 0 ? "−" + std::to_string(-value) : std::to_string(value); }

}  // namespace

// Gives one sentence per city, in the entry's order and unit, as in "Oslo, 12 degrees, cloudy;
// high 14, low 8. Rome, no forecast". An entry without cities gives an empty text.
std::string previewSentence(const BriselEntry& entry) {
  std::string sentence;
  for (const auto& city : entry.cities) {
    if (!sentence.empty()) sentence += ". ";
    // A city without a forecast is still named, so the listener hears as many cities as the entry
    // holds.
    if (!city.forecast) {
      sentence += platform::localizedMessage("{name}, no forecast", {{"name", city.place.name}});
      continue;
    }
    const Forecast& f = *city.forecast;
    // What the widget shows: the reading at the entry's date, that day's range.
    const Reading reading = f.reading(entry.date);
    std::string condition = WeatherKind::describe(reading.code);
    // The condition stands in the middle of the sentence, so its capital is lowered: 'A' is 65 and
    // 'a' 97, hence the 32. Only A to Z are touched; the first byte of a longer UTF-8 character
    // lies outside that range, and changing it would break the character.
    if (!condition.empty() && condition[0] >= 'A' && condition[0] <= 'Z') condition[0] = char(condition[0] + 32);
    const std::string temperature = degrees(entry.unit.temp(reading.temperature));
    // The range of the entry's own day comes first, then what the forecast gives as today. When it
    // has neither, the sentence ends after the condition, without high and low.
    const auto today = f.day(entry.date) ? f.day(entry.date) : f.today();
    sentence += today ? platform::localizedMessage("{name}, {temperature} degrees, {condition}; high {high}, low {low}",
                                                   {{"name", city.place.name},
                                                    {"temperature", temperature},
                                                    {"condition", condition},
                                                    {"high", degrees(entry.unit.temp(today->high))},
                                                    {"low", degrees(entry.unit.temp(today->low))}})
                      : platform::localizedMessage(
                            "{name}, {temperature} degrees, {condition}",
                            {{"name", city.place.name}, {"temperature", temperature}, {"condition", condition}});
  }
  return sentence;
}

}  // namespace brisel::app
