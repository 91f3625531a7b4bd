#include "app/window_view.hpp"

#include "design/tokens.hpp"
#include "platform/ui/render.hpp"

namespace brisel::app {

namespace {

using ui::HorizontalAlignment;
using ui::VerticalAlignment;

ui::View clickable(ui::View view, const std::string& action) {
  return view.named("Action", {{"action", action}});
}

ui::View label(const std::string& text, double size, gfx::Color color) {
  return ui::Text::verbatim(text).font(V3Font::mono(size, gfx::FontWeight::semibold)).color(color).tracking(size * 0.26)
      .uppercased();
}

// A square icon button.
ui::View iconButton(const std::string& symbol, const std::string& action, bool filled = false) {
  const double size = 26;
  ui::View body = ui::ZStack(ui::Alignment::center(),
                             {ui::RoundedRectangle(V3::radiusControl, {filled ? V3::ink() : V3::paper(),
                                                                       filled ? V3::ink() : V3::lineStrong()}),
                              ui::Image::systemName(symbol)
                                  .font(size * 0.36, gfx::FontWeight::semibold)
                                  .monochrome(filled ? V3::inverse() : V3::ink())})
                      .frame(size, size);
  return clickable(body, action);
}

ui::View chip(const std::string& title, bool on, const std::string& action, double width = 44) {
  ui::View body =
      ui::ZStack(ui::Alignment::center(),
                 {ui::RoundedRectangle(V3::radiusControl, {on ? V3::ink() : V3::paper(), on ? V3::ink() : V3::lineStrong()}),
                  ui::Text::verbatim(title).font(V3Font::mono(8.5, gfx::FontWeight::bold)).tracking(1).color(
                      on ? V3::inverse() : V3::ink())})
          .frame(width, 26);
  return clickable(body, action);
}

ui::View hairline() { return ui::Rectangle({V3::line()}).frame(std::nullopt, 1); }

// A card: header (eyebrow, title, status, accessory) over its content.
ui::View card(const std::string& eyebrow, const std::string& title, const std::string& status, gfx::Color statusColor,
              ui::View accessory, ui::View content) {
  std::vector<ui::View> header{
      ui::VStack(HorizontalAlignment::leading, 5,
                 {label(eyebrow, 7.5, V3::whisper()),
                  ui::Text::verbatim(title).font(V3Font::condensed(20, V3Font::Weight::regular)).color(V3::ink())
                      .lineLimit(1)}),
      ui::Spacer()};
  if (!status.empty()) header.push_back(label(status, 7.5, statusColor));
  header.push_back(accessory);
  return ui::VStack(HorizontalAlignment::leading, 0,
                    {ui::HStack(VerticalAlignment::center, 12, header)
                         .padding({0, 17, 0, 17})
                         .frame(ui::View::FlexibleFrame{std::nullopt, ui::infinity, 60, std::nullopt}),
                     hairline(), content.frame(ui::View::FlexibleFrame{std::nullopt, ui::infinity, std::nullopt,
                                                                       std::nullopt, ui::Alignment::topLeading()})})
      .background(ui::RoundedRectangle(V3::radiusCard, {V3::paper(), V3::lineStrong()}));
}

ui::View placeText(const Place& place, bool selected) {
  std::vector<ui::View> lines{ui::Text::verbatim(place.name)
                                  .font(V3Font::condensed(16, selected ? V3Font::Weight::demiBold : V3Font::Weight::regular))
                                  .color(V3::ink())
                                  .lineLimit(1)};
  std::string below = place.subtitle();
  lines.push_back(label(below.empty() ? place.coordinateLabel() : below, 7, V3::mute()));
  return ui::VStack(HorizontalAlignment::leading, 3, lines);
}

ui::View placeRow(const Place& place, std::size_t index, std::size_t count, bool selected) {
  const std::string id = place.id();
  ui::View mark = ui::RoundedRectangle(5, {selected ? V3::signal() : V3::paper(), V3::ink()}).frame(10, 10);
  ui::View choose = clickable(ui::HStack(VerticalAlignment::center, 10, {mark, placeText(place, selected), ui::Spacer()})
                                  .frame(ui::View::FlexibleFrame{std::nullopt, ui::infinity, 44, std::nullopt}),
                              "select:" + id);
  std::vector<ui::View> row{choose};
  if (index > 0) row.push_back(iconButton("chevron.up", "up:" + id));
  else row.push_back(ui::Rectangle({}).frame(26, 26).opacity(0));
  if (index + 1 < count) row.push_back(iconButton("chevron.down", "down:" + id));
  else row.push_back(ui::Rectangle({}).frame(26, 26).opacity(0));
  row.push_back(iconButton("xmark", "remove:" + id));
  return ui::VStack(HorizontalAlignment::leading, 0,
                    {ui::HStack(VerticalAlignment::center, 6, row).padding({4, 17, 4, 12}), hairline()})
      .named("PlaceRow", {{"id", id}, {"selected", selected}});
}

ui::View shimmer() { return ui::Rectangle({V3::paperSoft()}).frame(std::nullopt, 14).padding({10, 17, 10, 17}); }

ui::View placesCard(const WindowState& state) {
  std::vector<ui::View> rows;
  const auto& places = state.snapshot.places;
  for (std::size_t i = 0; i < places.size(); ++i)
    rows.push_back(placeRow(places[i], i, places.size(), state.snapshot.selectedID == places[i].id()));
  if (places.empty())
    rows.push_back(ui::Text::verbatim("No places yet: search for one above.")
                       .font(ui::systemFont(12))
                       .color(V3::mute())
                       .view()
                       .padding({14, 17, 14, 17}));
  const bool fahrenheit = state.snapshot.unit == TempUnit::fahrenheit;
  rows.push_back(ui::HStack(VerticalAlignment::center, 8,
                            {label("Unit", 7.5, V3::whisper()), ui::Spacer(), chip("°C", !fahrenheit, "unit:celsius"),
                             chip("°F", fahrenheit, "unit:fahrenheit")})
                     .padding({12, 17, 12, 17}));
  std::string status = forecastStatus(state);
  gfx::Color color = state.fetchFailed ? V3::signal() : V3::mute();
  if (state.snapshotError || state.editError) {
    status = state.snapshotError ? "Snapshot unreadable" : "Change failed";
    color = V3::signal();
  }
  return card("Saved places", std::to_string(places.size()) + (places.size() == 1 ? " place" : " places"), status,
              color, iconButton("arrow.clockwise", "refresh", state.fetching).named("Refresh", {{"spinning", state.fetching}}),
              ui::VStack(HorizontalAlignment::leading, 0, rows));
}

ui::View searchCard(const WindowState& state) {
  std::vector<ui::View> rows;
  if (state.searching) {
    for (int i = 0; i < 3; ++i) rows.push_back(shimmer().named("ShimmerBar"));
  } else {
    for (std::size_t i = 0; i < state.results.size(); ++i) {
      const Place& place = state.results[i];
      bool saved = false;
      for (const auto& p : state.snapshot.places) saved = saved || p.id() == place.id();
      ui::View add = saved ? ui::Image::systemName("checkmark").font(10, gfx::FontWeight::semibold).monochrome(V3::mute())
                                 .view()
                                 .frame(26, 26)
                           : iconButton("plus", "add:" + std::to_string(i), true);
      rows.push_back(ui::VStack(HorizontalAlignment::leading, 0,
                                {ui::HStack(VerticalAlignment::center, 10, {placeText(place, false), ui::Spacer(), add})
                                     .padding({6, 17, 6, 12}),
                                 hairline()})
                         .named("SearchResult", {{"id", place.id()}, {"name", place.name}}));
    }
  }
  if (!state.searching && state.results.empty() && !state.searchError)
    rows.push_back(ui::Text::verbatim("Type a place name in the search field.")
                       .font(ui::systemFont(12))
                       .color(V3::mute())
                       .view()
                       .padding({14, 17, 14, 17}));
  std::string title = state.query.empty() ? "Find a place" : "“" + state.query + "”";
  return card("Search", title, state.searchError.value_or(state.searching ? "Searching" : ""),
              state.searchError ? V3::signal() : V3::mute(), ui::View(),
              ui::VStack(HorizontalAlignment::leading, 0, rows));
}

ui::View previewCard(const WindowState& state) {
  auto familyChip = [&](const std::string& title, ui::WidgetFamily family, const std::string& action) {
    return chip(title, state.nowFamily == family, action, 30);
  };
  ui::View chips = ui::HStack(VerticalAlignment::center, 6,
                              {familyChip("S", ui::WidgetFamily::systemSmall, "size:small"),
                               familyChip("M", ui::WidgetFamily::systemMedium, "size:medium"),
                               familyChip("L", ui::WidgetFamily::systemLarge, "size:large")});
  auto slot = [](const std::string& widget, ui::WidgetFamily family) {
    gfx::Size size = ui::familySize(family);
    return ui::Rectangle({}).frame(size.width, size.height).named(previewSlotType, {{"widget", widget}});
  };
  return card("Preview", "Live widgets", state.fetching && !state.entry ? "Fetching" : "", V3::mute(), chips,
              ui::VStack(HorizontalAlignment::leading, 16,
                         {slot("now", state.nowFamily), slot("cities", citiesPreviewFamily)})
                  .padding(18));
}

}  // namespace

ui::View windowContent(const WindowState& state) {
  return ui::HStack(VerticalAlignment::top, 20,
                    {ui::VStack(HorizontalAlignment::leading, 20, {placesCard(state), searchCard(state)})
                         .frame(ui::View::FlexibleFrame{380, 420, std::nullopt, std::nullopt, ui::Alignment::top()}),
                     previewCard(state).frame(400, std::nullopt, ui::Alignment::top())})
      .padding(20)
      .frame(ui::View::FlexibleFrame{std::nullopt, ui::infinity, std::nullopt, ui::infinity, ui::Alignment::topLeading()})
      .background(ui::Rectangle({V3::desk()}));
}

std::optional<std::string> actionAt(const ui::LaidOutNode& root, gfx::Point point) {
  std::optional<std::string> action;
  // The deepest match wins: a button inside a clickable row takes the click.
  for (const ui::LaidOutNode* node : root.find([](const ui::LaidOutNode& n) { return n.attributes.contains("action"); }))
    if (point.x >= node->frame.x && point.x < node->frame.x + node->frame.width && point.y >= node->frame.y &&
        point.y < node->frame.y + node->frame.height)
      action = node->attributes["action"].get<std::string>();
  return action;
}

std::optional<gfx::Rect> previewSlot(const ui::LaidOutNode& root, const std::string& widget) {
  for (const ui::LaidOutNode* node : root.find([&](const ui::LaidOutNode& n) {
         return n.type == previewSlotType && n.attributes.value("widget", "") == widget;
       }))
    return node->frame;
  return std::nullopt;
}

}  // namespace brisel::app
