#include "app/window_view.hpp"

#include "app/controls.hpp"
#include "design/tokens.hpp"
#include "platform/foundation/localization.hpp"
#include "platform/ui/render.hpp"

namespace brisel::app {

namespace {

using ui::HorizontalAlignment;
using ui::VerticalAlignment;

// The control's action, handed to the dispatcher by name; the name stays in
// the tree so that tests and tools can find the control that does it.
std::function<void()> act(const Dispatch& dispatch, const std::string& action) {
  return [dispatch, action] {
    if (dispatch) dispatch(action);
  };
}
ui::View tagged(const ui::View& view, const std::string& action) { return view.named("Action", {{"action", action}}); }

ui::View label(const std::string& text, double size, gfx::Color color) {
  return eyebrow(ui::Text::verbatim(text), color, size);
}

constexpr double buttonSize = 26;

// What the window looks a preview slot up by in the laid-out tree.
std::string slotAnchor(const std::string& widget) { return std::string(previewSlotType) + "/" + widget; }

ui::View iconButton(const Dispatch& dispatch, const std::string& symbol, const std::string& help,
                    const std::string& action, bool filled = false, bool spinning = false) {
  return tagged(SquareButton{symbol, help, buttonSize, filled, spinning, act(dispatch, action)}, action);
}

ui::View chip(const Dispatch& dispatch, const std::string& title, bool on, const std::string& action,
              double width = 44) {
  return tagged(Chip{title, on, width, 26, act(dispatch, action)}, action);
}

// Holds a button's place in a row where it has nothing to do.
ui::View buttonGap() { return ui::Rectangle({}).frame(buttonSize, buttonSize).opacity(0); }

ui::View note(const std::string& text) {
  return ui::Text::verbatim(text)
      .font(ui::systemFont(12))
      .color(V3::mute())
      .view()
      .padding({14, 17, 14, 17})
      .frame({.maxWidth = ui::infinity, .alignment = ui::Alignment::leading()});
}

ui::View shimmerRow() { return ShimmerBar{}.body().frame(std::nullopt, 14).padding({10, 17, 10, 17}); }

ui::View placeText(const Place& place, bool selected) {
  std::vector<ui::View> lines{
      ui::Text::verbatim(place.name)
          .font(V3Font::condensed(16, selected ? V3Font::Weight::demiBold : V3Font::Weight::regular))
          .color(V3::ink())
          .lineLimit(1)};
  std::string below = place.subtitle();
  lines.push_back(label(below.empty() ? place.coordinateLabel() : below, 7, V3::mute()));
  return ui::VStack(HorizontalAlignment::leading, 3, lines);
}

ui::View placeRow(const Dispatch& dispatch, const Place& place, std::size_t index, std::size_t count, bool selected) {
  const std::string id = place.id();
  ui::View mark = ui::RoundedRectangle(5, {selected ? V3::signal() : V3::paper(), V3::ink()}).frame(10, 10);
  // The whole row but its buttons selects the place.
  ui::View choose = tagged(
      ui::Button(ui::HStack(VerticalAlignment::center, 10, {mark, placeText(place, selected), ui::Spacer()})
                     .frame({.maxWidth = ui::infinity, .minHeight = 44}),
                 act(dispatch, "select:" + id))
          .help(selected ? platform::localized("Shown in the widgets") : platform::localized("Show in the widgets")),
      "select:" + id);
  std::vector<ui::View> row{choose};
  row.push_back(index > 0 ? iconButton(dispatch, "chevron.up", platform::localized("Move up"), "up:" + id)
                          : buttonGap());
  row.push_back(index + 1 < count ? iconButton(dispatch, "chevron.down", platform::localized("Move down"), "down:" + id)
                                  : buttonGap());
  row.push_back(iconButton(dispatch, "xmark", platform::localized("Remove"), "remove:" + id));
  return hairline(ui::HStack(VerticalAlignment::center, 6, row).padding({4, 17, 4, 12}), Edge::bottom)
      .named("PlaceRow", {{"id", id}, {"selected", selected}});
}

ui::View placesCard(const WindowState& state, const Dispatch& dispatch) {
  std::vector<ui::View> rows;
  const auto& places = state.snapshot.places;
  for (std::size_t i = 0; i < places.size(); ++i)
    rows.push_back(placeRow(dispatch, places[i], i, places.size(), state.snapshot.selectedID == places[i].id()));
  if (places.empty()) rows.push_back(note(platform::localized("No places yet: search for one above.")));
  const bool fahrenheit = state.snapshot.unit == TempUnit::fahrenheit;
  rows.push_back(ui::HStack(VerticalAlignment::center, 8,
                            {label(platform::localized("Unit"), 7.5, V3::whisper()), ui::Spacer(),
                             chip(dispatch, "°C", !fahrenheit, "unit:celsius"),
                             chip(dispatch, "°F", fahrenheit, "unit:fahrenheit")})
                     .padding({12, 17, 12, 17}));
  std::string status = forecastStatus(state);
  gfx::Color color = state.fetchFailed ? V3::signal() : V3::mute();
  if (state.snapshotError || state.editError) {
    status = state.snapshotError ? platform::localized("Snapshot unreadable") : platform::localized("Change failed");
    color = V3::signal();
  }
  return WidgetCard(platform::localized("Saved places"),
                    platform::localizedMessage("{count, plural, one {# place} other {# places}}",
                                               {{"count", static_cast<std::int64_t>(places.size())}}),
                    status, color,
                    iconButton(dispatch, "arrow.clockwise", platform::localized("Fetch the forecasts again"), "refresh",
                               false, state.fetching),
                    ui::VStack(HorizontalAlignment::leading, 0, rows));
}

ui::View searchCard(const WindowState& state, const Dispatch& dispatch) {
  std::vector<ui::View> rows;
  if (state.searching) {
    for (int i = 0; i < 3; ++i) rows.push_back(shimmerRow());
  } else {
    for (std::size_t i = 0; i < state.results.size(); ++i) {
      const Place& place = state.results[i];
      bool saved = false;
      for (const auto& p : state.snapshot.places) saved = saved || p.id() == place.id();
      ui::View add = saved ? ui::Image::systemName("checkmark")
                                 .font(10, gfx::FontWeight::semibold)
                                 .monochrome(V3::mute())
                                 .view()
                                 .frame(buttonSize, buttonSize)
                                 .help(platform::localized("Saved"))
                           : iconButton(dispatch, "plus", platform::localized("Add to the saved places"),
                                        "add:" + std::to_string(i), true);
      rows.push_back(hairline(ui::HStack(VerticalAlignment::center, 10, {placeText(place, false), ui::Spacer(), add})
                                  .padding({6, 17, 6, 12}),
                              Edge::bottom)
                         .named("SearchResult", {{"id", place.id()}, {"name", place.name}}));
    }
  }
  if (!state.searching && state.results.empty() && !state.searchError)
    rows.push_back(note(platform::localized("Type a place name in the search field.")));
  std::string title = state.query.empty() ? platform::localized("Find a place") : "“" + state.query + "”";
  return WidgetCard(platform::localized("Search"), title,
                    state.searchError.value_or(state.searching ? platform::localized("Searching") : ""),
                    state.searchError ? V3::signal() : V3::mute(), ui::VStack(HorizontalAlignment::leading, 0, rows));
}

ui::View previewCard(const WindowState& state, const Dispatch& dispatch) {
  auto familyChip = [&](const std::string& title, ui::WidgetFamily family, const std::string& action) {
    return chip(dispatch, title, state.nowFamily == family, action, 30);
  };
  ui::View chips = ui::HStack(VerticalAlignment::center, 6,
                              {familyChip("S", ui::WidgetFamily::systemSmall, "size:small"),
                               familyChip("M", ui::WidgetFamily::systemMedium, "size:medium"),
                               familyChip("L", ui::WidgetFamily::systemLarge, "size:large")});
  // Until the first forecast is in, the slots breathe where the widgets
  // will stand.
  const bool waiting = state.fetching && !state.entry;
  auto slot = [&](const std::string& widget, ui::WidgetFamily family) {
    gfx::Size size = ui::familySize(family);
    ui::View inside = waiting ? ShimmerBar{}.body().clipShape(ui::cornerRadius(family)) : ui::Rectangle({});
    return inside.frame(size.width, size.height)
        .named(previewSlotType, {{"widget", widget}})
        .anchor(slotAnchor(widget));
  };
  return WidgetCard(
      platform::localized("Preview"), platform::localized("Live widgets"),
      waiting ? platform::localized("Fetching") : "", V3::mute(), chips,
      ui::VStack(HorizontalAlignment::leading, 16, {slot("now", state.nowFamily), slot("cities", citiesPreviewFamily)})
          .padding(18));
}

}  // namespace

ui::View windowContent(const WindowState& state, const Dispatch& dispatch) {
  return ui::HStack(
             VerticalAlignment::top, 20,
             {ui::VStack(HorizontalAlignment::leading, 20,
                         {placesCard(state, dispatch).fixedSize(false, true), searchCard(state, dispatch)})
                  .frame(ui::View::FlexibleFrame{380, 420, std::nullopt, std::nullopt, ui::Alignment::top()}),
              previewCard(state, dispatch).fixedSize(false, true).frame(400, std::nullopt, ui::Alignment::top())})
      .padding(20)
      .frame(
          ui::View::FlexibleFrame{std::nullopt, ui::infinity, std::nullopt, ui::infinity, ui::Alignment::topLeading()})
      .background(ui::Rectangle({V3::desk()}));
}

std::optional<gfx::Rect> previewSlot(const ui::LaidOutNode& root, const std::string& widget) {
  const std::string anchor = slotAnchor(widget);
  for (const ui::LaidOutNode* node : root.find([&](const ui::LaidOutNode& n) { return n.anchor == anchor; }))
    return node->frame;
  return std::nullopt;
}

}  // namespace brisel::app
