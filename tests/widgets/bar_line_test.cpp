/*
 * Checks the single line that line() makes of an entry for each status bar format: JSON for waybar
 * and i3blocks, plain text for a terminal. The tests build their entries from one fixed forecast
 * or from none, change the field in question, such as the name, the unit or the stale mark, and
 * compare the parsed JSON or the raw text. Expected temperatures and hours follow from the
 * fixture's formulas, so a change to the fixture moves them in several tests. Clock times in the
 * expected texts assume UTC and the en_US locale.
 */
#include <gtest/gtest.h>

#include "bar/bar_line.hpp"
#include "platform/foundation/json.hpp"

namespace brisel::bar {
namespace {

using platform::json::Value;

// 2026-12-16 10:00 UTC; the entry is dated 10:20.
constexpr double kTen = 1'797'415'200;
// Twenty minutes into the 10:00 hour, so the hours in a tooltip begin with 11.
const Date kEntryDate = Date::since1970(kTen + 20 * 60);

// Current conditions at 10:00 (14.4 °C, partly cloudy, day); hours from
// 08:00, 12 °C rising a degree an hour, rain at 11:00 and 12:00, overcast
// after; a 40 % chance of rain in the 10:00 hour.
Forecast fixture(bool isDay = true) {
  Forecast f;
  f.timeZone = platform::TimeZone::gmt();
  f.fetchedAt = Date::since1970(kTen + 5 * 60);
  f.current.time = Date::since1970(kTen);
  f.current.temperature = 14.4;
  f.current.code = 2;
  f.current.isDay = isDay;
  // Hour i starts i - 2 hours after 10:00 and has 12 + i degrees: i = 2 is the current hour with
  // the 40 % chance, i = 3 is 11:00 with 15° and code 61. A test below changes hours[2] by this
  // index.
  for (int i = 0; i < 30; ++i) {
    int code = i < 3 ? 2 : i < 5 ? 61 : 3;
    f.hours.push_back({Date::since1970(kTen + (i - 2) * 3600.0), 12.0 + i, code, i == 2 ? 40 : 0, i < 9});
  }
  // Days start at midnight, ten hours before kTen. The first one's 17 and 8 are the high and low
  // that the tooltips show.
  for (int d = 0; d < 3; ++d)
    f.days.push_back(
        {Date::since1970(kTen - 10 * 3600 + d * 86400.0), 2, 17.0 + d, 8.0 - d, std::nullopt, std::nullopt, 3.0, 20});
  return f;
}

BriselEntry entryFor(std::vector<PlaceWeather> cities) {
  return BriselEntry{kEntryDate, std::move(cities), TempUnit::celsius, false};
}

BriselEntry innsbruck(bool isDay = true) {
  return entryFor({PlaceWeather{WidgetDefaults::fallbackPlace(), fixture(isDay)}});
}

Value parse(const std::string& line) {
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  return platform::json::parse(line);
}

TEST(BarLineTest, WaybarFields) {
  auto e = innsbruck();
  auto v = parse(line(e, Format::waybar, Icons::emoji));
  EXPECT_EQ(v["text"], "⛅ 14°");
  EXPECT_EQ(v["alt"], "partlyCloudy");
  EXPECT_EQ(v["class"], Value::parse(R"(["partlyCloudy","day"])"));
  EXPECT_EQ(v["percentage"], 40);
  // The headline is taken from the forecast itself, so this checks its place in the tooltip and
  // not its wording. Five hours follow, from the first full hour after 10:20.
  EXPECT_EQ(v["tooltip"], "Innsbruck\nPartly cloudy\n" + e.cities[0].forecast->headline(e.unit, e.date) +
                              "\nH 17°  L 8°\n11 🌧 15°  12 🌧 16°  13 ☁ 17°  14 ☁ 18°  15 ☁ 19°" +
                              "\nWeather data by Open-Meteo.com");
  // The keys in the order waybar's documentation lists them.
  std::vector<std::string> keys;
  // Parsed again as ordered_json, which keeps the keys in the order they are read; the default
  // json type sorts them.
  auto ordered = nlohmann::ordered_json::parse(line(e, Format::waybar, Icons::emoji));
  for (const auto& [key, value] : ordered.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"text", "alt", "tooltip", "class", "percentage"}));
}

TEST(BarLineTest, NightFahrenheitAndNoPercentageWithoutAChance) {
  auto e = innsbruck(false);
  e.unit = TempUnit::fahrenheit;
  // Index 2 is the 10:00 hour, the source of the percentage. With no chance known the key is left
  // out, not set to 0.
  e.cities[0].forecast->hours[2].precipProbability = std::nullopt;
  auto v = parse(line(e, Format::waybar, Icons::emoji));
  // 14.4 °C is 14.4 × 1.8 + 32 = 57.92 °F, which rounds to 58; cutting off the fraction would give
  // 57.
  EXPECT_EQ(v["text"], "☁ 58°");
  EXPECT_EQ(v["class"], Value::parse(R"(["partlyCloudy","night"])"));
  EXPECT_FALSE(v.contains("percentage"));
}

TEST(BarLineTest, PlaceNamesAreEscapedForEachFormat) {
  auto e = entryFor({PlaceWeather{Place{"Rock & <Roll>", std::nullopt, std::nullopt, 1, 2, false}, fixture()}});
  auto waybar = parse(line(e, Format::waybar, Icons::emoji));
  // rfind from position 0 can match at the start alone, so this is a prefix test. The tooltip is
  // markup, hence the entities.
  EXPECT_EQ(waybar["tooltip"].get<std::string>().rfind("Rock &amp; &lt;Roll&gt;\n", 0), 0u) << waybar["tooltip"];
  // i3bar blocks are plain text unless the block asks for markup.
  EXPECT_EQ(parse(line(e, Format::i3blocks, Icons::emoji))["full_text"], "⛅ 14° Rock & <Roll>");
  EXPECT_EQ(line(e, Format::text, Icons::emoji), "⛅ 14° Rock & <Roll>");

  // A plain line stays one line whatever the name holds; JSON escapes it.
  e.cities[0].place.name = "Two\nLines\tand \"quotes\"";
  EXPECT_EQ(line(e, Format::text, Icons::emoji), "⛅ 14° Two Lines and \"quotes\"");
  EXPECT_EQ(parse(line(e, Format::i3blocks, Icons::emoji))["full_text"], "⛅ 14° Two\nLines\tand \"quotes\"");
  // Invalid UTF-8 from outside does not stop the line.
  e.cities[0].place.name = "Bad \xff byte";
  // The byte 0xff occurs nowhere in valid UTF-8. What stands in for it is left open; the line only
  // has to come out and still hold the start of the name.
  EXPECT_NE(line(e, Format::waybar, Icons::emoji).find("Bad"), std::string::npos);
  EXPECT_EQ(escapeMarkup("a<b>&c"), "a&lt;b&gt;&amp;c");
}

// A name that runs right to left, or holds an override, cannot reorder the
// rest of a bar's line; a terminal gets neither overrides nor escapes.
TEST(BarLineTest, NamesCannotReorderOrSteerTheLine) {
  auto e = entryFor({PlaceWeather{Place{"Abc\u202edef", std::nullopt, std::nullopt, 1, 2, false}, fixture()}});
  e.cities[0].isStale = true;
  // U+2068 and U+2069 isolate the name, so its direction or an unclosed override ends with it and
  // cannot reach the time behind it. The JSON keeps the override itself; the plain text below has
  // a space in its place.
  EXPECT_EQ(parse(line(e, Format::i3blocks, Icons::emoji))["full_text"],
            "⛅ 14° \u2068Abc\u202edef\u2069 · as of 10:05\u202fAM");
  EXPECT_EQ(line(e, Format::text, Icons::emoji), "⛅ 14° Abc def · as of 10:05\u202fAM");
  e.cities[0].place.name = "תל אביב";
  EXPECT_EQ(parse(line(e, Format::i3blocks, Icons::emoji))["full_text"],
            "⛅ 14° \u2068תל אביב\u2069 · as of 10:05\u202fAM");
  // ESC, BEL and the control U+009B (bytes c2 9b) each become one space. The last two and the
  // separator's own space make the three after "title".
  e.cities[0].place.name = "Evil\x1b]0;title\x07\xc2\x9b";
  EXPECT_EQ(line(e, Format::text, Icons::emoji), "⛅ 14° Evil ]0;title   · as of 10:05\u202fAM");
}

// A failed fetch says why in the tooltip, with a kept forecast or without.
TEST(BarLineTest, AFailedFetchSaysWhyInTheTooltip) {
  auto e = innsbruck();
  e.cities[0].failure = "the request timed out";
  auto tooltip = parse(line(e, Format::waybar, Icons::emoji))["tooltip"].get<std::string>();
  EXPECT_NE(tooltip.find("\nForecast unavailable: the request timed out"), std::string::npos) << tooltip;
  // Without a forecast the placeholder stands where the conditions were, and the reason follows
  // it.
  e.cities[0].forecast.reset();
  EXPECT_EQ(
      parse(line(e, Format::waybar, Icons::emoji))["tooltip"],
      "Innsbruck\nWaiting for the sky…\nForecast unavailable: the request timed out\nWeather data by Open-Meteo.com");
}

TEST(BarLineTest, StaleForecastSaysWhenItIsFrom) {
  auto e = innsbruck();
  e.cities[0].isStale = true;
  auto v = parse(line(e, Format::waybar, Icons::emoji));
  EXPECT_EQ(v["class"], Value::parse(R"(["partlyCloudy","day","stale"])"));
  EXPECT_EQ(v["text"], "⛅ 14°");
  auto tooltip = v["tooltip"].get<std::string>();
  // TZ=UTC, en_US: ICU sets a narrow space.
  EXPECT_NE(tooltip.find("\nas of 10:05\u202fAM\nWeather data by Open-Meteo.com"), std::string::npos) << tooltip;

  auto block = parse(line(e, Format::i3blocks, Icons::emoji));
  EXPECT_EQ(block["full_text"], "⛅ 14° Innsbruck · as of 10:05\u202fAM");
  EXPECT_EQ(block["short_text"], "⛅ 14°");
  EXPECT_EQ(block["color"], "#979795");
  EXPECT_EQ(line(e, Format::text, Icons::emoji), "⛅ 14° Innsbruck · as of 10:05\u202fAM");
  // A fresh block keeps the bar's own colour.
  EXPECT_FALSE(parse(line(innsbruck(), Format::i3blocks, Icons::emoji)).contains("color"));
}

TEST(BarLineTest, PlaceholderWhenThereIsNoForecast) {
  struct Case {
    BriselEntry entry;
    const char* name;
  } cases[] = {{entryFor({PlaceWeather{WidgetDefaults::fallbackPlace()}}), "Innsbruck"}, {entryFor({}), "Brisel"}};
  // A place without a forecast keeps its name; an entry without places falls back to "Brisel".
  for (const auto& c : cases) {
    auto v = parse(line(c.entry, Format::waybar, Icons::emoji));
    EXPECT_EQ(v["text"], "☁ —");
    EXPECT_EQ(v["alt"], "unavailable");
    EXPECT_EQ(v["class"], Value::parse(R"(["unavailable"])"));
    EXPECT_EQ(v["tooltip"], std::string(c.name) + "\nWaiting for the sky…\nWeather data by Open-Meteo.com");
    EXPECT_FALSE(v.contains("percentage"));
    auto block = parse(line(c.entry, Format::i3blocks, Icons::none));
    EXPECT_EQ(block["full_text"], std::string("— ") + c.name);
    EXPECT_EQ(block["color"], "#979795");
  }
}

TEST(BarLineTest, TooltipsSayWhyTheForecastIsLateAndCreditTheData) {
  struct Case {
    std::optional<Date> retryAt;
    std::string waybarEnd, i3blocksTip;
  } cases[] = {
      {std::nullopt, "\nWeather data by Open-Meteo.com", "Weather data by Open-Meteo.com"},
      {Date::since1970(1797379200 + 10 * 3600 + 42 * 60),
       "\nThe forecast service is busy; trying again at 10:42\u202fAM\nWeather data by Open-Meteo.com",
       "The forecast service is busy; trying again at 10:42\u202fAM\nWeather data by Open-Meteo.com"},
  };
  for (const auto& c : cases) {
    for (auto e : {innsbruck(), entryFor({PlaceWeather{WidgetDefaults::fallbackPlace()}})}) {
      e.retryAt = c.retryAt;
      auto tooltip = parse(line(e, Format::waybar, Icons::emoji))["tooltip"].get<std::string>();
      // Only the end is compared, as the lines before it differ between the entry with a forecast
      // and the one without. The i3blocks tooltip holds nothing but these closing lines, so it is
      // compared whole.
      EXPECT_TRUE(tooltip.ends_with(c.waybarEnd)) << tooltip;
      EXPECT_EQ(parse(line(e, Format::i3blocks, Icons::emoji))["tooltip"], c.i3blocksTip);
    }
  }
}

// The UTF-8 bytes of the code point U+E300 + `offset`, Nerd Fonts' weather set.
bool inNerdWeatherSet(const std::string& glyph) {
  if (glyph.size() != 3) return false;
  // Three-byte UTF-8 carries 4, 6 and 6 bits. For ee 8c 80, e << 12 is e000, 0c << 6 is 300 and
  // the last byte adds 0: U+E300. The masks also drop the bits that sign extension adds where char
  // is signed.
  unsigned cp = (unsigned(glyph[0]) & 0x0f) << 12 | (unsigned(glyph[1]) & 0x3f) << 6 | (unsigned(glyph[2]) & 0x3f);
  return cp >= 0xe300 && cp <= 0xe3e3;
}

TEST(BarLineTest, GlyphSets) {
  for (WeatherKind kind : WeatherKind::allCases()) {
    for (bool isDay : {true, false}) {
      SCOPED_TRACE(kind.rawValue() + (isDay ? " day" : " night"));
      EXPECT_FALSE(glyph(kind, isDay, Icons::emoji).empty());
      EXPECT_TRUE(inNerdWeatherSet(glyph(kind, isDay, Icons::nerd)));
      EXPECT_EQ(glyph(kind, isDay, Icons::none), "");
    }
  }
  EXPECT_NE(glyph(WeatherKind::clear, true, Icons::nerd), glyph(WeatherKind::clear, false, Icons::nerd));
  EXPECT_TRUE(inNerdWeatherSet(unavailableGlyph(Icons::nerd)));
  // Without glyphs the text is the temperature alone, and hours go without them.
  auto v = parse(line(innsbruck(), Format::waybar, Icons::none));
  EXPECT_EQ(v["text"], "14°");
  EXPECT_NE(v["tooltip"].get<std::string>().find("\n11 15°  12 16°  13 17°"), std::string::npos) << v["tooltip"];
}

}  // namespace
}  // namespace brisel::bar
