/*
 * Tests the building blocks of the widgets one at a time: temperature, city header, hour row, day
 * list, range bar and placeholder. Each is built with plain values, its `body` is rendered in some
 * widget family, and the resulting nodes are read back. The day list and the range bar depend on
 * each other: the list works out one range for all its rows, and a bar maps temperatures onto its
 * width by that range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/numbers.hpp"
#include "view_support.hpp"
#include "views/pieces.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::RenderingMode;
using ui::WidgetFamily;

// Its highlight shows up below as #F5CC1AFF and its muted colour as #FFFFFF9E.
const Palette full{RenderingMode::fullColor};

TEST(Degrees, NegativeValueAndRaisedSign) {
  auto w = render(Degrees{-3, 50, full}.body(), WidgetFamily::systemSmall);
  auto* number = text(w.root, "-3");
  auto* sign = text(w.root, "°");
  ASSERT_TRUE(number && sign);
  EXPECT_EQ(number->attributes["font"], "AvenirNextCondensed-UltraLight 50");
  EXPECT_EQ(sign->attributes["font"], "AvenirNextCondensed-UltraLight 21");
  // The ring's top sits on the digits' cap height, as drawn.
  auto image = w.image();
  auto bytes = image.rgbaBytes();
  // Finds the first row, from the top of the image, with a pixel more than half opaque in the
  // node's columns, and returns it in points. The image has 2 pixels per point, hence the doubling
  // and the halving; byte 3 of each pixel is its alpha. Frames would not do here, as a line box
  // starts above the ink.
  auto inkTop = [&](const ui::LaidOutNode* n) {
    for (int y = 0; y < image.pixelHeight(); ++y)
      for (int x = int(n->frame.x * 2); x < int(n->frame.maxX() * 2); ++x)
        if (bytes[(std::size_t(y) * std::size_t(image.pixelWidth()) + std::size_t(x)) * 4 + 3] > 128) return y / 2.0;
    return -1.0;
  };
  // One pixel is 0.5 points, so this allows the two tops to differ by a single pixel row.
  EXPECT_NEAR(inkTop(sign), inkTop(number), 0.6);
  EXPECT_NEAR(sign->frame.x - number->frame.maxX(), 1, 1e-9);
  EXPECT_EQ(color(number), "#FFFFFFFF");
  EXPECT_EQ(color(sign), "#F5CC1AFF");
  EXPECT_EQ(number->attributes["numericTransition"], -3);
}

TEST(CityHeader, ArrowOnlyForTheCurrentLocation) {
  for (bool current : {false, true}) {
    auto w = render(CityHeader{place("Vienna", 48.2, 16.37, current), full, 14}.body(), WidgetFamily::systemMedium);
    auto& row = *ofType(w.root, "hstack").at(0);
    // The row holds name, spacer and square, with the arrow in front for the current location. The
    // sizes below scale with the 14 passed in: the arrow is 0.7 times it, 9.8, and the name 1.2
    // times, 16.8.
    ASSERT_EQ(row.children.size(), current ? 4u : 3u);
    if (current) {
      EXPECT_EQ(row.children[0].attributes["symbol"], "location.fill");
      EXPECT_EQ(row.children[0].attributes["font"], "System-Semibold 9.8");
      EXPECT_EQ(color(&row.children[0]), "#F5CC1AFF");
    }
    auto& name = row.children[current ? 1 : 0];
    EXPECT_EQ(name.attributes["text"], "Vienna");
    EXPECT_EQ(name.attributes["font"], "AvenirNextCondensed-DemiBold 16.8");
    EXPECT_EQ(name.attributes["lineLimit"], 1);
    auto& square = row.children.back();
    EXPECT_EQ(square.frame.size(), (gfx::Size{5, 5}));
    EXPECT_DOUBLE_EQ(square.frame.maxX(), w.root.frame.maxX());  // the spacer pushes it to the end
  }
}

// An hour counts as current until exactly 3600 seconds after its start. At 10:59:59 the row still
// begins with 10:00; at 11:00:00 it begins with 11:00, and the second label is 12. One second past
// nine belongs to 9:00, so 10 comes second.
TEST(HourRow, TheHourThatHoldsTheMomentIsNow) {
  struct Case {
    double from;  // seconds after 10:00
    double firstHour;
    const char* secondLabel;
  } cases[] = {{3599, 0, "11"}, {3600, 3600, "12"}, {-3599, -3600, "10"}, {0, 0, "11"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Date from = Date::since1970(tenOClock + c.from);
    auto w = render(HourRow{forecast(from), from, 5, TempUnit::celsius, full}.body(), WidgetFamily::systemMedium);
    auto columns = w.root.children.at(0).children;
    ASSERT_EQ(columns.size(), 5u);
    // A column's id is the start of its hour in seconds since 1970, which tells the hour even
    // where the label says "Now".
    EXPECT_EQ(columns[0].attributes["id"], platform::shortestRoundTrip(tenOClock + c.firstHour));
    auto labels = texts(w.root);
    EXPECT_EQ(labels[0], "Now");
    EXPECT_EQ(labels[2], c.secondLabel);  // label and temperature per column
    EXPECT_EQ(color(text(w.root, "Now")), "#F5CC1AFF");
    EXPECT_EQ(color(text(w.root, c.secondLabel)), "#FFFFFF9E");
    for (const auto& col : columns) EXPECT_DOUBLE_EQ(col.frame.width, columns[0].frame.width);
  }
}

TEST(HourRow, ShowsWhatThereIsAndFahrenheit) {
  Date late = Date::since1970(tenOClock + 26 * 3600);  // two hours left after the threshold
  auto w = render(HourRow{forecast(late), late, 5, TempUnit::fahrenheit, full}.body(), WidgetFamily::systemMedium);
  // Five hours are asked for but two remain: the row gets shorter and is not padded.
  EXPECT_EQ(ofType(w.root, "symbol").size(), 2u);
  EXPECT_EQ(texts(w.root)[1], "59°");  // 15 °C
  Date after = Date::since1970(tenOClock + 40 * 3600);
  auto none = render(HourRow{forecast(after), after, 5, TempUnit::celsius, full}.body(), WidgetFamily::systemMedium);
  EXPECT_TRUE(texts(none.root).empty());
}

// Gives `count` days the same low and high. A count of 0 yields a forecast without days.
Forecast flatDays(double low, double high, int count) {
  auto f = forecast(Date::since1970(tenOClock));
  f.days.resize(std::size_t(count));
  for (auto& d : f.days) {
    d.low = low;
    d.high = high;
  }
  return f;
}

TEST(DayList, SharedRangeIsAtLeastOneDegree) {
  // A range from 5 to 5 is widened to end at 6. The extra parentheses keep the macro from
  // splitting its arguments at the commas inside the braces.
  EXPECT_EQ((DayList{flatDays(5, 5, 5), 5, TempUnit::celsius, full}.sharedRange().upperBound), 6);
  auto f = forecast(Date::since1970(tenOClock), 10);
  f.days[3].low = -7;  // beyond `count` days: ignored
  f.days[1].high = 21;
  auto r = DayList{f, 3, TempUnit::celsius, full}.sharedRange();
  // The low of 3 comes from the first three days and the high of 21 from the changed second day;
  // -7 on the fourth day would show if `count` were ignored.
  EXPECT_EQ(r.lowerBound, 3);
  EXPECT_EQ(r.upperBound, 21);
  // With no days to measure, the range falls back to 0 to 1.
  auto empty = DayList{flatDays(0, 0, 0), 5, TempUnit::celsius, full};
  EXPECT_EQ(empty.sharedRange().lowerBound, 0);
  EXPECT_EQ(empty.sharedRange().upperBound, 1);
}

// Low and high both sit at the start of the widened range, so the true span has no width. It is
// drawn 4 points wide, as wide as it is high, and stays visible.
TEST(DayList, FlatDaysDrawMinimumSpansAtTheLeadingEnd) {
  auto w = render(DayList{flatDays(5, 5, 5), 5, TempUnit::celsius, full}.body(), WidgetFamily::systemLarge);
  auto bars = ofType(w.root, "TempRangeBar");
  ASSERT_EQ(bars.size(), 5u);
  for (auto* bar : bars) {
    // The rectangle is looked up inside the "span" node, so that no other rectangle of the bar can
    // be taken for it.
    auto* span = ofType(*ofType(*bar, "span").at(0), "rectangle").at(0);
    EXPECT_DOUBLE_EQ(span->frame.width, 4);
    EXPECT_DOUBLE_EQ(span->frame.height, 4);
    EXPECT_DOUBLE_EQ(span->frame.x, bar->frame.x);
    EXPECT_DOUBLE_EQ(span->frame.y, bar->frame.y);
  }
  // Only the first row, today, marks the current temperature.
  EXPECT_EQ(ofType(*bars[0], "marker").size(), 1u);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(ofType(*bars[i], "marker").empty());
  EXPECT_EQ(texts(w.root)[0], "Today");
  EXPECT_TRUE(
      ofType(render(DayList{flatDays(0, 0, 0), 5, TempUnit::celsius, full}.body(), WidgetFamily::systemLarge).root,
             "TempRangeBar")
          .empty());
}

TEST(DayList, ColumnsLineUpAcrossRows) {
  // At -4 the first day runs from -10 to -1, so labels of different lengths appear; the bars must
  // still start and end alike.
  auto f = forecast(Date::since1970(tenOClock), -4);
  auto w = render(DayList{f, 5, TempUnit::celsius, full}.body(), WidgetFamily::systemLarge);
  auto bars = ofType(w.root, "TempRangeBar");
  for (auto* bar : bars) {
    EXPECT_DOUBLE_EQ(bar->frame.x, bars[0]->frame.x);
    EXPECT_DOUBLE_EQ(bar->frame.width, bars[0]->frame.width);
  }
  EXPECT_TRUE(text(w.root, "-10°"));  // lows below zero keep their sign
  EXPECT_TRUE(text(w.root, "-1°"));
}

struct MarkerCase {
  double low, high;
  std::optional<double> now;
  double expectedCentre;  // points from the bar's leading edge, bar 100 wide over 0...10
};

TEST(TempRangeBar, MarkerSitsOnNowClampedToTheSpan) {
  // One degree is 10 points here. 5 lands at 50; 9.5 is held at the high of 8, so 80, and -3 at
  // the low of 2, so 20. In the last case the centre lies right on the leading edge and half the
  // marker hangs over it.
  MarkerCase cases[] = {{2, 8, 5, 50}, {2, 8, 9.5, 80}, {2, 8, -3, 20}, {2, 8, 8, 80}, {0, 10, 0, 0}};
  for (auto mode : {RenderingMode::fullColor, RenderingMode::accented}) {
    Palette palette{mode};
    for (const auto& c : cases) {
      SCOPED_TRACE(*c.now);
      // The palette's foreground is passed for the span, yet the marker keeps the signal colour
      // even in accented mode, where the palette's highlight would be white.
      TempRangeBar bar{c.low, c.high, {0, 10}, c.now, palette.foreground(), palette.foreground().opacity(0.18)};
      auto w = render(bar.body().frame(100, 4), WidgetFamily::systemSmall, mode);
      auto* root = ofType(w.root, "TempRangeBar").at(0);
      auto* marker = ofType(*root, "marker").at(0);
      auto* rect = ofType(*marker, "rectangle").at(0);
      EXPECT_DOUBLE_EQ(rect->frame.midX() - root->frame.x, c.expectedCentre);
      EXPECT_EQ(rect->frame.size(), (gfx::Size{7, 9}));
      // The marker is 9 points high on a bar of 4, so centring it puts its top (9 - 4) / 2 = 2.5
      // above the bar.
      EXPECT_DOUBLE_EQ(rect->frame.y, root->frame.y - 2.5);
      EXPECT_EQ(color(rect), "#F5CC1AFF");  // the signal colour in every mode
      EXPECT_EQ(color(rect, "stroke"), "#000000FF");
      auto* span = ofType(*ofType(*root, "span").at(0), "rectangle").at(0);
      EXPECT_DOUBLE_EQ(span->frame.x - root->frame.x, c.low * 10);
      // From 2 to 8 gives 60 points; the minimum of 4 matters only for spans under 0.4 degrees.
      EXPECT_DOUBLE_EQ(span->frame.width, std::max(4.0, (c.high - c.low) * 10));
      EXPECT_EQ(color(span), "#FFFFFFFF");
    }
  }
  // Without a current temperature there is no marker, and colours left out fall back to ink and
  // line.
  TempRangeBar plain{2, 8, {0, 10}, std::nullopt};
  auto w = render(plain.body().frame(100, 4), WidgetFamily::systemSmall);
  EXPECT_TRUE(ofType(w.root, "marker").empty());
  EXPECT_EQ(plain.ink, V3::ink());
  EXPECT_EQ(plain.track, V3::line());
}

// An empty range and a reversed one would make the scale divide by zero or turn it round. All
// nodes must still get finite frames near the bar.
TEST(TempRangeBar, ARangeWithoutWidthStaysOnTheBar) {
  for (auto range : {DayList::Range{5, 5}, DayList::Range{5, 2}}) {
    TempRangeBar bar{5, 5, range, 5.0};
    auto w = render(bar.body().frame(100, 4), WidgetFamily::systemSmall);
    auto barFrame = ofType(w.root, "TempRangeBar").at(0)->frame;
    for (auto* n : w.root.find([](const ui::LaidOutNode&) { return true; })) {
      EXPECT_TRUE(std::isfinite(n->frame.x) && std::isfinite(n->frame.width)) << n->type;
      // 3.5 is half the marker's width of 7, the overhang it has when centred on an end of the
      // bar.
      EXPECT_GE(n->frame.x, barFrame.x - 3.5);
      EXPECT_LE(n->frame.maxX(), barFrame.maxX() + 3.5);
    }
  }
}

TEST(Unavailable, NameOrBrisel) {
  for (auto name : {std::optional<std::string>(), std::optional<std::string>("Graz")}) {
    auto w = render(Unavailable{name, full}.body(), WidgetFamily::systemSmall);
    EXPECT_EQ(texts(w.root), (std::vector<std::string>{name.value_or("Brisel"), "Waiting for the sky…"}));
    auto* symbol = ofType(w.root, "symbol").at(0);
    EXPECT_EQ(symbol->attributes["symbol"], "cloud.fill");
    EXPECT_EQ(color(symbol), "#F5CC1AFF");
    // The lines sit at the top leading corner; the spacer takes the rest.
    EXPECT_DOUBLE_EQ(symbol->frame.origin().x, 16);
    // 16 on both axes is the content margin, so nothing pushes the symbol down or inwards.
    EXPECT_DOUBLE_EQ(symbol->frame.origin().y, 16);
    EXPECT_EQ(color(text(w.root, "Waiting for the sky…")), "#FFFFFF9E");
  }
}

}  // namespace
}  // namespace brisel
