/*
 * Renders the cities widget from made-up entries and inspects the resulting tree: rows, dividers,
 * links, texts, colours and the background sky. Each test builds a list with cities, changes the
 * fields it is about, wraps the list with entry and renders it through citiesWidget. The nodes are
 * then found by type or by shown text, in tree order, so checks that use an index depend on the
 * header coming before the rows. The expected positions follow from a widget 364 points wide with
 * a margin of 16.
 */
#include <gtest/gtest.h>

#include "view_support.hpp"
#include "views/cities_widget_view.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::RenderingMode;
using ui::WidgetFamily;

const Date date = Date::since1970(tenOClock);

// City i lies at 40 + i, 10 + i and has temperature 10 + i, so each row can be recognised by its
// name, link and numbers. Odd cities get code 61 and even ones code 0, which gives neighbouring
// rows different weather.
std::vector<PlaceWeather> cities(int count) {
  std::vector<PlaceWeather> out;
  for (int i = 0; i < count; ++i)
    out.push_back({place("City " + std::to_string(i), 40 + i, 10 + i), forecast(date, 10 + i, i % 2 ? 61 : 0)});
  return out;
}

// The family is the size the host renders at, while the override goes to the view alone. The two
// can therefore disagree, as some cases below make them do.
ui::RenderedWidget citiesWidget(const BriselEntry& e, WidgetFamily family, std::optional<WidgetFamily> override = {},
                                bool links = true, RenderingMode mode = RenderingMode::fullColor) {
  return render(CitiesWidgetView::make(e, override, links), family, mode);
}

TEST(CitiesWidgetView, RowsPerFamily) {
  struct Case {
    int cities;
    WidgetFamily host;
    std::optional<WidgetFamily> override;
    std::size_t rows;
  } cases[] = {
      {5, WidgetFamily::systemMedium, std::nullopt, 3},
      {5, WidgetFamily::systemLarge, std::nullopt, 5},
      {8, WidgetFamily::systemLarge, std::nullopt, 6},
      {2, WidgetFamily::systemMedium, std::nullopt, 2},
      {5, WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge, 3},
      {8, WidgetFamily::systemMedium, WidgetFamily::systemLarge, 6},
  };
  // The row count is the family's limit or the number of cities, whichever is smaller, and an
  // override replaces the host's family in that choice. Eight cities in a medium host overridden
  // as large give 6 rows, not 3.
  for (const auto& c : cases) {
    auto w = citiesWidget(entry(cities(c.cities), date), c.host, c.override);
    auto rows = ofType(w.root, "CityRow");
    ASSERT_EQ(rows.size(), c.rows);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_TRUE(text(*rows[i], "City " + std::to_string(i)));  // in the entry's order
  }
}

TEST(CitiesWidgetView, DividerBeforeEveryRowButTheFirst) {
  auto w = citiesWidget(entry(cities(4), date), WidgetFamily::systemLarge);
  // Four cities give one header, four rows and three dividers, eight children in all. Rows sit at
  // the odd indices and dividers at the even ones from 2.
  const auto& stack = w.root.children;
  // header, row 0, divider 1, row 1, divider 2, row 2, …
  ASSERT_EQ(stack.size(), 1u + 4 + 3);
  EXPECT_EQ(stack[0].type, "padding");
  std::vector<std::string> kinds, ids;
  for (std::size_t i = 1; i < stack.size(); ++i) {
    kinds.push_back(stack[i].type);
    ids.push_back(stack[i].attributes["id"].get<std::string>());
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"frame", "frame", "frame", "frame", "frame", "frame", "frame"}));
  // The id is rebuilt from the coordinates with an empty name, so the name plays no part in it.
  auto id = [](int i) { return place("", 40 + i, 10 + i).id(); };
  // A divider carries the id of the row below it, which is why every id but the first appears
  // twice.
  EXPECT_EQ(ids, (std::vector<std::string>{id(0), id(1), id(1), id(2), id(2), id(3), id(3)}));
  for (std::size_t i : {2u, 4u, 6u}) {
    const auto& divider = stack[i];
    EXPECT_EQ(divider.children.at(0).type, "rectangle");
    EXPECT_DOUBLE_EQ(divider.frame.height, 1);
    // The full width of 364 less a margin of 16 on either side.
    EXPECT_DOUBLE_EQ(divider.frame.width, 364 - 32);
    EXPECT_EQ(divider.children[0].attributes["color"], "#FFFFFF1A");
  }
  // The rows share the height under the header equally.
  for (std::size_t i : {3u, 5u, 7u}) EXPECT_NEAR(stack[i].frame.height, stack[1].frame.height, 1e-9);
  // The last row ends at the bottom margin, so the rows use up all the height that is left.
  EXPECT_NEAR(stack.back().frame.maxY(), 382 - 16, 1e-6);
}

TEST(CitiesWidgetView, RowLinksAndTheirFallback) {
  auto e = entry(cities(3), date);
  auto w = citiesWidget(e, WidgetFamily::systemMedium);
  auto links = ofType(w.root, "link");
  ASSERT_EQ(links.size(), 3u);
  // The second city lies at 41, 11, and the link writes its coordinates with three decimals.
  EXPECT_EQ(links[1]->attributes["url"], "brisel://place?id=41.000,11.000");
  EXPECT_FALSE(w.tapURL);  // only the rows lead into the application

  // Turning links off removes the link nodes but keeps every row, and gives the widget no tap
  // target of its own in exchange.
  auto plain = citiesWidget(e, WidgetFamily::systemMedium, std::nullopt, false);
  EXPECT_TRUE(ofType(plain.root, "link").empty());
  EXPECT_EQ(ofType(plain.root, "CityRow").size(), 3u);
  EXPECT_FALSE(plain.tapURL);

  // Without a link of its own a row falls back to the application's plain address.
  EXPECT_EQ(CitiesWidgetView::linkDestination(std::nullopt), "brisel://");
  EXPECT_EQ(CitiesWidgetView::linkDestination("brisel://place?id=current"), "brisel://place?id=current");
}

TEST(CitiesWidgetView, RowWithoutForecast) {
  auto list = cities(2);
  // Only the second city loses its forecast, so the first still shows a full row in the same
  // widget.
  list[1].forecast.reset();
  auto w = citiesWidget(entry(list, date), WidgetFamily::systemMedium);
  auto* row = ofType(w.root, "CityRow").at(1);
  auto* symbol = ofType(*row, "symbol").at(0);
  EXPECT_EQ(symbol->attributes["symbol"], "wifi.slash");
  EXPECT_EQ(color(symbol), "#FFFFFF9E");
  EXPECT_EQ(texts(*row), (std::vector<std::string>{"City 1", "—"}));
  EXPECT_FALSE(text(*row, "City 1")->attributes.contains("lineLimit"));
  EXPECT_EQ(color(text(*row, "—")), "#FFFFFF9E");
  EXPECT_EQ(ofType(w.root, "link").size(), 2u);  // its link still works
  // The dash stands where the temperature would, flush with the right margin.
  EXPECT_DOUBLE_EQ(text(*row, "—")->frame.maxX(), 364 - 16);
}

TEST(CitiesWidgetView, RowWithForecast) {
  auto list = cities(1);
  // Negative values check both rounding and sign: -3.4 is shown as -3°.
  list[0].forecast->current.temperature = -3.4;
  list[0].forecast->days[0].high = -1;
  list[0].forecast->days[0].low = -7;
  auto w = citiesWidget(entry(list, date), WidgetFamily::systemMedium);
  auto* row = ofType(w.root, "CityRow").at(0);
  EXPECT_EQ(texts(*row), (std::vector<std::string>{"City 0", "Clear sky", "-1° / -7°", "-3°"}));
  EXPECT_EQ(text(*row, "City 0")->attributes["lineLimit"], 1);
  EXPECT_EQ(text(*row, "Clear sky")->attributes["font"], "AvenirNextCondensed-Regular 12.6");
  EXPECT_EQ(text(*row, "-1° / -7°")->attributes["font"], "SystemMono-Medium 8.6");
  EXPECT_EQ(text(*row, "-3°")->attributes["font"], "AvenirNextCondensed-UltraLight 24");
  EXPECT_EQ(ofType(*row, "symbol").at(0)->attributes["font"], "System-Regular 15");

  // With no days there is nothing to take a high and low from, so that text disappears while the
  // current temperature stays.
  list[0].forecast->days.clear();
  auto noDay = citiesWidget(entry(list, date), WidgetFamily::systemMedium);
  EXPECT_EQ(texts(noDay.root), (std::vector<std::string>{"BRISEL", "CITIES", "City 0", "Clear sky", "-3°"}));
}

TEST(CitiesWidgetView, TemperaturesLineUpOnTheirTrailingEdge) {
  auto list = cities(3);
  // The long name competes for the row's width and -28 is a wide temperature. Neither may move the
  // trailing edge.
  list[1].place.name = "A place with a very long name indeed, longer than the row";
  list[2].forecast->current.temperature = -28;
  auto w = citiesWidget(entry(list, date), WidgetFamily::systemMedium);
  auto rows = ofType(w.root, "CityRow");
  for (auto* row : rows) {
    // The temperature is the last child of the row's content, in a frame at least 40 wide. Both
    // that frame and the text in it are checked, as a wide frame alone could hide text that is not
    // flush right.
    const auto* temperature = &row->children.at(0).children.back();
    ASSERT_EQ(temperature->type, "frame");
    EXPECT_GE(temperature->frame.width, 40);
    EXPECT_DOUBLE_EQ(temperature->frame.maxX(), 364 - 16);
    EXPECT_DOUBLE_EQ(temperature->children[0].frame.maxX(), 364 - 16);
  }
  auto* longName = text(*rows[1], list[1].place.name);
  EXPECT_TRUE(longName->attributes.value("truncated", false));
  auto* hl = text(*rows[1], "14° / 5°");
  ASSERT_TRUE(hl);
  // The gap is the spacing of 10 on each side of the spacer plus its minimum of 4, so 24 in all.
  // The name has to be cut before that gap shrinks.
  EXPECT_GE(hl->frame.minX(), longName->frame.maxX() + 2 * 10 + 4 - 1e-6);  // the spacer keeps its minimum
}

TEST(CitiesWidgetView, SkyOfTheFirstCityOrPartlyCloudyDay) {
  auto list = cities(2);
  // The first city is set to night and rain, neither of which the fallback sky uses, so a pass
  // here cannot come from the fallback.
  list[0].forecast->current.isDay = false;
  list[0].forecast->current.code = 61;
  auto w = citiesWidget(entry(list, date), WidgetFamily::systemMedium);
  EXPECT_EQ(w.background->attributes["kind"], "rain");
  EXPECT_EQ(w.background->attributes["isDay"], false);

  list[0].forecast.reset();
  // A first city without a forecast and an empty list lead to the same sky. The second city still
  // has a forecast in the first case, and it is not used instead.
  for (const auto& e : {entry(list, date), entry({}, date)}) {
    auto fallback = citiesWidget(e, WidgetFamily::systemMedium);
    EXPECT_EQ(fallback.background->attributes["kind"], "partlyCloudy");
    EXPECT_EQ(fallback.background->attributes["isDay"], true);
  }
  auto empty = citiesWidget(entry({}, date), WidgetFamily::systemLarge);
  EXPECT_EQ(texts(empty.root), (std::vector<std::string>{"BRISEL", "CITIES"}));
}

TEST(CitiesWidgetView, ColourRolesPerMode) {
  auto list = cities(2);
  // Dropping one forecast puts a normal row and a dash row in the same picture, so every colour
  // role can be read from a single render.
  list[1].forecast.reset();
  struct Case {
    RenderingMode mode;
    const char *primary, *secondary, *highlight;
  } cases[] = {{RenderingMode::fullColor, "#FFFFFFFF", "#FFFFFF9E", "#F5CC1AFF"},
               {RenderingMode::accented, "#FFFFFFFF", "#FFFFFF8C", "#FFFFFFFF"},
               {RenderingMode::vibrant, "#FFFFFFFF", "#FFFFFF8C", "#FFFFFFFF"}};
  // Outside full colour the highlight turns white like the primary, and the secondary drops from
  // alpha 9E to 8C, about 0.62 to 0.55.
  for (const auto& c : cases) {
    auto w = citiesWidget(entry(list, date), WidgetFamily::systemMedium, std::nullopt, true, c.mode);
    EXPECT_EQ(color(text(w.root, "BRISEL")), c.primary);
    EXPECT_EQ(text(w.root, "BRISEL")->attributes["tracking"], 3);
    EXPECT_EQ(color(text(w.root, "CITIES")), c.secondary);
    EXPECT_EQ(color(ofType(w.root, "rectangle").at(0)), c.highlight);  // the square mark
    EXPECT_EQ(color(text(w.root, "City 0")), c.primary);
    EXPECT_EQ(color(text(w.root, "Clear sky")), c.secondary);
    // City 0 has a current temperature of 10, and its test forecast gives a high of 13 and a low
    // of 4.
    EXPECT_EQ(color(text(w.root, "10°")), c.primary);
    EXPECT_EQ(color(text(w.root, "13° / 4°")), c.secondary);
    EXPECT_EQ(color(text(w.root, "—")), c.secondary);
    EXPECT_EQ(color(ofType(w.root, "symbol").at(1)), c.secondary);     // wifi.slash
    // The divider keeps the same faint white in all three modes, so it is compared with a constant
    // and not with a role from the table.
    EXPECT_EQ(color(ofType(w.root, "rectangle").at(1)), "#FFFFFF1A");  // the divider
  }
}

}  // namespace
}  // namespace brisel
