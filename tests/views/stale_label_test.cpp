// A forecast kept from an earlier fetch says when it is from, in every
// family, and the tree names the fetch time.
#include <gtest/gtest.h>

#include "view_support.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::WidgetFamily;

// Fetched at 08:05, shown at 10:00.
constexpr double kFetched = tenOClock - 2 * 3600 + 5 * 60;

PlaceWeather kept(const std::string& name, double lat) {
  PlaceWeather city{place(name, lat), forecast(Date::since1970(kFetched)), true};
  return city;
}

// The label's node and its text node.
struct Found {
  const ui::LaidOutNode* label = nullptr;
  const ui::LaidOutNode* text = nullptr;
};
Found staleLabel(const ui::LaidOutNode& root) {
  auto labels = ofType(root, "StaleLabel");
  if (labels.empty()) return {};
  auto inner = ofType(*labels[0], "text");
  return {labels[0], inner.empty() ? nullptr : inner[0]};
}

bool inside(const gfx::Rect& inner, const gfx::Rect& outer) {
  return inner.x >= outer.x - 1e-9 && inner.y >= outer.y - 1e-9 && inner.maxX() <= outer.maxX() + 1e-9 &&
         inner.maxY() <= outer.maxY() + 1e-9;
}

TEST(StaleLabel, NowWidgetShowsWhenItsForecastIsFrom) {
  for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge}) {
    SCOPED_TRACE(ui::rawValue(family));
    auto w = render(NowWidgetView::make(entry({kept("Vienna", 48.2)})), family);
    auto found = staleLabel(w.root);
    ASSERT_TRUE(found.label && found.text);
    EXPECT_EQ(found.label->attributes["asOf"], "2026-12-16T08:05:00.000Z");
    EXPECT_EQ(found.text->attributes["text"], "as of 8:05\u202fAM");  // TZ=UTC, en_US
    EXPECT_EQ(found.text->attributes["font"], "SystemMono-Medium 9");
    EXPECT_EQ(color(found.text), "#FFFFFF9E");
    // Inside the content area, not squeezed out of it.
    auto size = ui::familySize(family);
    EXPECT_TRUE(inside(found.text->frame, {16, 16, size.width - 32, size.height - 32}))
        << found.text->frame.x << "," << found.text->frame.y << " " << found.text->frame.width << "x"
        << found.text->frame.height;
    EXPECT_GT(found.text->frame.width, 40);
  }
  // The large layout is full: the label ends the condition line there, at
  // its trailing edge; the others end the summary with it.
  auto e = entry({kept("Vienna", 48.2)});
  auto large = render(NowWidgetView::make(e), WidgetFamily::systemLarge);
  auto* condition = text(large.root, "Partly cloudy");
  auto label = staleLabel(large.root).text;
  EXPECT_NEAR(label->frame.maxX(), 364 - 16, 1);
  EXPECT_LT(label->frame.y, condition->frame.maxY());
  EXPECT_GT(label->frame.maxY(), condition->frame.y);
  auto small = render(NowWidgetView::make(e), WidgetFamily::systemSmall);
  EXPECT_GE(staleLabel(small.root).text->frame.y, text(small.root, "H 17°  L 8°")->frame.maxY());
}

TEST(StaleLabel, CitiesWidgetMarksOnlyTheKeptRows) {
  PlaceWeather fresh{place("Fresh", 10), forecast(Date::since1970(tenOClock))};
  auto w =
      render(CitiesWidgetView::make(entry({fresh, kept("Kept", 20)}), std::nullopt, true), WidgetFamily::systemMedium);
  auto rows = ofType(w.root, "CityRow");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_FALSE(staleLabel(*rows[0]).label);
  auto found = staleLabel(*rows[1]);
  ASSERT_TRUE(found.text);
  EXPECT_EQ(found.text->attributes["text"], "as of 8:05\u202fAM");
  EXPECT_EQ(found.text->attributes["font"], "SystemMono-Medium 8.6");
  // After the condition, on its line.
  auto* condition = text(*rows[1], "Partly cloudy");
  ASSERT_TRUE(condition);
  EXPECT_GE(found.text->frame.x, condition->frame.maxX());
  EXPECT_LT(found.text->frame.y, condition->frame.maxY());
  EXPECT_TRUE(inside(found.text->frame, {16, 16, 364 - 32, 170 - 32}));
}

TEST(StaleLabel, FreshForecastsAndPlaceholdersHaveNone) {
  PlaceWeather fresh{place("Fresh"), forecast(Date::since1970(tenOClock))};
  PlaceWeather none{place("None"), std::nullopt, true};
  for (const auto& city : {fresh, none}) {
    EXPECT_FALSE(city.staleLabel());
    EXPECT_TRUE(
        ofType(render(NowWidgetView::make(entry({city})), WidgetFamily::systemMedium).root, "StaleLabel").empty());
  }
}

}  // namespace
}  // namespace brisel
