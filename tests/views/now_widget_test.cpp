/*
 * Renders the now widget from a made-up Vienna entry and checks the laid-out tree: which layout a
 * family gets, what it holds, and its fonts, colours and positions. The helpers chain up: `vienna`
 * builds the entry, `now` turns it into a view and renders it, and the tests look nodes up by type
 * or text. Expected positions are in points and rest on the 16 point margin and the family's size,
 * such as 364 × 170 for medium.
 */
#include <gtest/gtest.h>

#include "support/clock_pin.hpp"
#include "view_support.hpp"
#include "views/now_widget_view.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::RenderingMode;
using ui::WidgetFamily;

// The expected texts below rest on the first day's high lying 3 degrees above `temperature` and
// its low 6 below: 14 gives "H 17°  L 8°". Code 2 reads "Partly cloudy".
BriselEntry vienna(double temperature = 14, int code = 2) {
  Date now = Date::since1970(tenOClock);
  return entry({{place("Vienna"), forecast(now, temperature, code)}}, now);
}

// `family` is the size the host renders at, while `override` goes to the view and may ask for
// another layout than that size would give.
ui::RenderedWidget now(const BriselEntry& e, WidgetFamily family, std::optional<WidgetFamily> override = {},
                       RenderingMode mode = RenderingMode::fullColor) {
  return render(NowWidgetView::make(e, override), family, mode);
}

// The root holds a node named after the chosen layout; "none" makes a missing one show up as a
// plain mismatch in the comparison.
std::string layoutName(const ui::RenderedWidget& w) {
  for (const char* name : {"small", "medium", "large"})
    if (!ofType(w.root, name).empty()) return name;
  return "none";
}

// An override wins over the host's family, in both directions. Families without a layout of their
// own fall back: extra large takes the large one, and an accessory family takes the small one even
// in a medium host.
TEST(NowWidgetView, FamilyPicksTheLayout) {
  struct Case {
    WidgetFamily host;
    std::optional<WidgetFamily> override;
    const char* layout;
  } cases[] = {
      {WidgetFamily::systemSmall, std::nullopt, "small"},
      {WidgetFamily::systemMedium, std::nullopt, "medium"},
      {WidgetFamily::systemLarge, std::nullopt, "large"},
      {WidgetFamily::systemSmall, WidgetFamily::systemLarge, "large"},
      {WidgetFamily::systemLarge, WidgetFamily::systemMedium, "medium"},
      {WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge, "large"},
      {WidgetFamily::systemMedium, WidgetFamily::accessoryCircular, "small"},
      {WidgetFamily::systemExtraLarge, std::nullopt, "large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::rawValue(c.host) + " / " + (c.override ? ui::rawValue(*c.override) : "none"));
    EXPECT_EQ(layoutName(now(vienna(), c.host, c.override)), c.layout);
  }
}

TEST(NowWidgetView, HighLowLineOnlyInTheSmallerLayouts) {
  for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge}) {
    auto w = now(vienna(), family);
    auto* hl = text(w.root, "H 17°  L 8°");
    if (family == WidgetFamily::systemLarge) {
      EXPECT_FALSE(hl);
      continue;
    }
    ASSERT_TRUE(hl);
    EXPECT_EQ(hl->attributes["font"], "SystemMono-Medium 9");
    EXPECT_EQ(color(hl), "#FFFFFF9E");
    // It ends the summary, under the condition line.
    auto* condition = text(w.root, "Partly cloudy");
    // At least 3 points of space lie between the two lines; 1e-9 absorbs floating-point rounding.
    EXPECT_GE(hl->frame.y, condition->frame.maxY() + 3 - 1e-9);
  }
  // Without days there is no high or low to show, so the line has to go entirely while the
  // condition stays.
  auto noDays = vienna();
  noDays.cities[0].forecast->days.clear();
  auto w = now(noDays, WidgetFamily::systemSmall);
  for (const auto& t : texts(w.root)) EXPECT_EQ(t.find("H "), std::string::npos) << t;
  EXPECT_TRUE(text(w.root, "Partly cloudy"));
}

TEST(NowWidgetView, LineLimitsOfHeadlineAndCondition) {
  auto e = vienna();
  // Taken from the model with the entry's own unit and date, so this test follows the wording and
  // checks only where it appears and how it is limited.
  std::string headline = e.cities[0].forecast->headline(e.unit, e.date);
  struct Case {
    WidgetFamily family;
    // An empty `headlineLimit` means the layout has no headline at all; an empty `conditionLimit`
    // means the condition is there but carries no limit.
    std::optional<int> headlineLimit, conditionLimit;
    const char* conditionFont;
  } cases[] = {{WidgetFamily::systemMedium, 2, 1, "AvenirNextCondensed-Medium 13.8"},
               {WidgetFamily::systemLarge, 1, std::nullopt, "AvenirNextCondensed-Medium 15"},
               {WidgetFamily::systemSmall, std::nullopt, 1, "AvenirNextCondensed-Medium 13.8"}};
  for (const auto& c : cases) {
    auto w = now(e, c.family);
    auto* h = text(w.root, headline);
    if (c.headlineLimit) {
      ASSERT_TRUE(h);
      EXPECT_EQ(h->attributes["lineLimit"], *c.headlineLimit);
      EXPECT_EQ(color(h), "#FFFFFFD9");
    } else {
      EXPECT_FALSE(h);
    }
    auto* condition = text(w.root, "Partly cloudy");
    EXPECT_EQ(condition->attributes.contains("lineLimit"), c.conditionLimit.has_value());
    EXPECT_EQ(condition->attributes["font"], c.conditionFont);
  }
}

TEST(NowWidgetView, MediumHasTheHoursInTheRightColumn) {
  auto w = now(vienna(), WidgetFamily::systemMedium);
  auto* summary = ofType(w.root, "summary").at(0);
  EXPECT_DOUBLE_EQ(summary->frame.width, 128);
  auto* hours = ofType(w.root, "HourRow").at(0);
  // Margin, summary and gap put the row's start at 16 + 128 + 14 = 158; it ends at 364 - 16 = 348,
  // which leaves 190 points for five hours.
  EXPECT_DOUBLE_EQ(hours->frame.x, 16 + 128 + 14);
  EXPECT_DOUBLE_EQ(hours->frame.maxX(), 364 - 16);
  EXPECT_EQ(ofType(*hours, "symbol").size(), 5u);
  auto* nowLabel = text(*hours, "Now");
  ASSERT_TRUE(nowLabel);
  EXPECT_EQ(color(nowLabel), "#F5CC1AFF");
  // Texts alternate between label and temperature, so index 2 is the label of the second column.
  EXPECT_EQ(texts(*hours)[2], "11");
  // The hours sit at the bottom, under the headline.
  EXPECT_NEAR(hours->frame.maxY(), 170 - 16, 1);
}

TEST(NowWidgetView, LargeHasTheTintedStripAndFiveDays) {
  for (auto mode : {RenderingMode::fullColor, RenderingMode::accented, RenderingMode::vibrant}) {
    auto w = now(vienna(), WidgetFamily::systemLarge, std::nullopt, mode);
    auto* hours = ofType(w.root, "HourRow").at(0);
    EXPECT_EQ(ofType(*hours, "symbol").size(), 6u);
    auto* strip = w.root.find([](const ui::LaidOutNode& n) { return n.type == "background"; }).at(0);
    const auto& tint = strip->children[0];
    // The tint is stronger in full colour, at about 28 % black, than in the other modes, at about
    // 10 %.
    EXPECT_EQ(tint.attributes["color"], mode == RenderingMode::fullColor ? "#00000047" : "#0000001A");
    // The strip reaches beyond the row it backs, by 16 points in height and 12 in width, in every
    // mode.
    EXPECT_DOUBLE_EQ(tint.frame.height, hours->frame.height + 16);
    EXPECT_DOUBLE_EQ(tint.frame.width, hours->frame.width + 12);
    EXPECT_EQ(ofType(w.root, "TempRangeBar").size(), 5u);
    EXPECT_EQ(text(w.root, "14")->attributes["font"], "AvenirNextCondensed-UltraLight 60");
  }
}

TEST(NowWidgetView, TapURLAndSky) {
  auto w = now(vienna(14, 61), WidgetFamily::systemSmall);
  // Coordinates are written with three decimals, so 48.2 becomes 48.200.
  EXPECT_EQ(w.tapURL, "brisel://place?id=48.200,16.370");
  ASSERT_TRUE(w.background);
  EXPECT_EQ(w.background->type, "canvas");
  EXPECT_EQ(w.background->attributes["name"], "WidgetSky");
  EXPECT_EQ(w.background->attributes["kind"], "rain");
  EXPECT_EQ(w.background->attributes["isDay"], true);
  // The sky covers the whole widget, margins included.
  EXPECT_EQ(w.background->frame, (gfx::Rect{0, 0, 170, 170}));
}

// Without any city the app's name stands in; a city that lacks a forecast still shows its own
// name. Neither case has a tap target, even where the place is known.
TEST(NowWidgetView, PlaceholderWithoutForecast) {
  Date date = Date::since1970(tenOClock);  // midday: the sky stays the overcast night
  struct Case {
    std::vector<PlaceWeather> cities;
    const char* name;
  } cases[] = {{{}, "Brisel"}, {{{place("Graz"), std::nullopt}}, "Graz"}};
  for (const auto& c : cases) {
    for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemLarge}) {
      auto w = now(entry(c.cities, date), family);
      EXPECT_EQ(texts(w.root), (std::vector<std::string>{c.name, "Waiting for the sky…"}));
      EXPECT_FALSE(w.tapURL);
      EXPECT_EQ(w.background->attributes["kind"], "overcast");
      EXPECT_EQ(w.background->attributes["isDay"], false);
    }
  }
}

TEST(NowWidgetView, NegativeTemperatures) {
  // Values round to the nearest degree: -3.4 shows as -3 and the low of -9.4 as -9. The high of
  // -0.4 must read 0, without a minus sign.
  auto w = now(vienna(-3.4), WidgetFamily::systemSmall);
  EXPECT_TRUE(text(w.root, "-3"));
  EXPECT_TRUE(text(w.root, "H 0°  L -9°"));
  auto fahrenheit = vienna(-30);
  fahrenheit.unit = TempUnit::fahrenheit;
  // -30 °C is -30 × 1.8 + 32 = -22 °F; the entry keeps Celsius and the unit applies on display.
  EXPECT_TRUE(text(now(fahrenheit, WidgetFamily::systemSmall).root, "-22"));
}

// Outside full colour the highlight turns into the same white as the foreground, and muted text
// drops from about 62 % to 55 % white. The full-colour render at the end shows that the signal
// colour is really there to lose.
TEST(NowWidgetView, AccentedAndVibrantUseTheSystemColours) {
  for (auto mode : {RenderingMode::accented, RenderingMode::vibrant}) {
    auto w = now(vienna(), WidgetFamily::systemSmall, std::nullopt, mode);
    EXPECT_EQ(color(text(w.root, "Vienna")), "#FFFFFFFF");
    EXPECT_EQ(color(text(w.root, "14")), "#FFFFFFFF");
    EXPECT_EQ(color(text(w.root, "°")), "#FFFFFFFF");  // highlight
    EXPECT_EQ(color(text(w.root, "H 17°  L 8°")), "#FFFFFF8C");
    auto* square = ofType(w.root, "rectangle").at(0);
    EXPECT_EQ(color(square), "#FFFFFFFF");
    auto* glyph = ofType(w.root, "symbol").at(0);
    EXPECT_EQ(color(glyph), "#FFFFFFFF");
  }
  auto full = now(vienna(), WidgetFamily::systemSmall);
  EXPECT_EQ(color(text(full.root, "°")), "#F5CC1AFF");
  EXPECT_EQ(color(ofType(full.root, "rectangle").at(0)), "#F5CC1AFF");
}

TEST(NowWidgetView, SampleEntriesLayOutInsideTheWidget) {
  // `sample` takes no date, so the clock is held at 20 minutes and 34 seconds past ten to keep the
  // result repeatable.
  testing::ClockPin pin(Date::since1970(tenOClock + 1234));
  for (bool all : {false, true}) {
    for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge}) {
      auto w = now(BriselEntry::sample(all), family);
      for (auto* t : ofType(w.root, "text")) {
        // Sideways the texts must keep the 16 point margin; up and down they need only stay within
        // the widget.
        EXPECT_GE(t->frame.minX(), 16 - 1e-9) << t->attributes["text"];
        EXPECT_LE(t->frame.maxX(), w.size.width - 16 + 1e-9) << t->attributes["text"];
        EXPECT_GE(t->frame.minY(), 0) << t->attributes["text"];
        EXPECT_LE(t->frame.maxY(), w.size.height) << t->attributes["text"];
        EXPECT_FALSE(t->attributes.contains("truncated")) << t->attributes["text"];
      }
    }
  }
}

}  // namespace
}  // namespace brisel
