// Texts and symbols of both widgets stay legible over every sky they are
// drawn on. With BRISEL_CONTRAST_TABLE set, prints the lowest contrast
// before and after the shades for each sky.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/foundation/clock.hpp"
#include "platform/ui/contrast.hpp"
#include "support/clock_pin.hpp"
#include "view_support.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::WidgetFamily;

struct Lowest {
  double before = 21, after = 21;            // lowest ratio, as measured
  double beforeShare = 21, afterShare = 21;  // lowest ratio over target
  std::string worst;                         // the node with the lowest share before
};

// Every family of both widgets.
struct Widget {
  bool now;
  WidgetFamily family;
};
const Widget kWidgets[] = {{true, WidgetFamily::systemSmall},
                           {true, WidgetFamily::systemMedium},
                           {true, WidgetFamily::systemLarge},
                           {false, WidgetFamily::systemMedium},
                           {false, WidgetFamily::systemLarge}};

// Every family of both widgets for `e`, in full colour.
Lowest measureAll(const BriselEntry& e) {
  Lowest out;
  for (const auto& w : kWidgets) {
    auto view = w.now ? NowWidgetView::make(e) : CitiesWidgetView::make(e, std::nullopt, true);
    auto rendered = render(view, w.family);
    for (const auto& m : ui::contrast::measure(rendered)) {
      out.before = std::min(out.before, m.before);
      out.after = std::min(out.after, m.after);
      if (m.before / m.target < out.beforeShare) {
        out.beforeShare = m.before / m.target;
        out.worst = std::string(w.now ? "now " : "cities ") + ui::rawValue(w.family) + " \"" + m.what + "\"";
      }
      out.afterShare = std::min(out.afterShare, m.after / m.target);
      // A shade that had to stop at its strongest may leave a text short;
      // none of the skies needs that.
      EXPECT_GE(m.after, m.target * 0.98) << m.what << " in " << ui::rawValue(w.family);
    }
  }
  return out;
}

// A current reading of each kind: the first code, temperature and wind that
// the model turns into it.
std::map<std::string, Forecast> forecastPerKind(Date now) {
  std::map<std::string, Forecast> out;
  for (int code : {0, 1, 2, 3, 45, 48, 51, 55, 61, 63, 65, 66, 71, 75, 77, 80, 82, 85, 95, 96, 99})
    for (double temperature : {12.0, -4.0, 36.0})
      for (double wind : {5.0, 70.0}) {
        auto kind = WeatherKind::from(code, temperature, wind).rawValue();
        if (out.count(kind)) continue;
        auto f = forecast(now, temperature, code);
        f.current.windSpeed = wind;
        out.emplace(kind, f);
      }
  return out;
}

void print(const std::string& sky, const Lowest& l) {
  if (std::getenv("BRISEL_CONTRAST_TABLE"))
    std::printf("| %-22s | %5.2f | %5.2f | %4.2f | %4.2f | %s |\n", sky.c_str(), l.before, l.after, l.beforeShare,
                l.afterShare, l.worst.c_str());
}

TEST(ContrastOverTheSky, TheGallerySampleReadsEverywhere) {
  testing::ClockPin pin(Date::since1970(tenOClock + 1200));
  print("gallery sample", measureAll(BriselEntry::sample(true)));
}

TEST(ContrastOverTheSky, EveryKindByDayAndNight) {
  const Date now = Date::since1970(tenOClock);
  auto kinds = forecastPerKind(now);
  EXPECT_EQ(kinds.size(), WeatherKind::allCases().size());
  for (auto& [kind, f] : kinds) {
    for (bool day : {true, false}) {
      SCOPED_TRACE(kind + (day ? " day" : " night"));
      f.current.isDay = day;
      std::vector<PlaceWeather> cities{{place("Innsbruck", 47.27, 11.4, true), f}};
      for (const char* name : {"Vienna", "London", "Tokyo"}) cities.push_back({place(name), f});
      print(kind + (day ? " day" : " night"), measureAll(entry(cities, now)));
    }
  }
}

// Where the darkening layer may lie: within 8 points of some text or
// symbol frame, or in a band that is the same across the widget's width.
// Checked on the layer as drawn for the picture, at scale 2.
void expectOnlyHalosAndBands(const ui::RenderedWidget& w, const std::string& what) {
  std::vector<gfx::Rect> frames;
  for (const auto& m : ui::contrast::measure(w)) frames.push_back(m.frame);
  const gfx::Image layer = w.legibility.image(ui::widgetScale);
  if (layer.pixelWidth() == 0) return;  // nothing needed
  const auto bytes = layer.rgbaBytes();
  const int width = layer.pixelWidth(), height = layer.pixelHeight();
  auto nearText = [&](double x, double y) {
    return std::any_of(frames.begin(), frames.end(), [&](const gfx::Rect& f) {
      const double dx = std::max({f.x - x, 0.0, x - f.maxX()}), dy = std::max({f.y - y, 0.0, y - f.maxY()});
      return dx * dx + dy * dy <= 64;
    });
  };
  int strayRows = 0;
  for (int y = 0; y < height; ++y) {
    int least = 255, most = 0;
    for (int x = 0; x < width; ++x) {
      if (nearText((x + 0.5) / ui::widgetScale, (y + 0.5) / ui::widgetScale)) continue;
      const int a = bytes[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 3];
      least = std::min(least, a), most = std::max(most, a);
    }
    // Away from the texts, a row is clear or evenly darkened all across.
    if (most > 4 && most - least > 2) ++strayRows;
  }
  EXPECT_EQ(strayRows, 0) << what;
}

TEST(LegibilityLayer, HalosStayByTheirTextsAndBandsSpanTheWidth) {
  auto check = [&](const BriselEntry& e, const std::string& sky, ui::RenderingMode mode, gfx::Appearance look) {
    for (const auto& w : kWidgets) {
      auto view = w.now ? NowWidgetView::make(e) : CitiesWidgetView::make(e, std::nullopt, true);
      expectOnlyHalosAndBands(ui::renderWidget(view, {w.family, mode, look}),
                              sky + (w.now ? " now " : " cities ") + ui::rawValue(w.family) + " " + ui::rawValue(mode) +
                                  " " + ui::rawValue(look));
    }
  };
  {
    // The gallery: its sample in every mode and appearance.
    testing::ClockPin pin(Date::since1970(tenOClock + 1200));
    const BriselEntry sample = BriselEntry::sample(true);
    for (auto mode : {ui::RenderingMode::fullColor, ui::RenderingMode::accented, ui::RenderingMode::vibrant})
      for (auto look : {gfx::Appearance::light, gfx::Appearance::dark}) check(sample, "gallery", mode, look);
  }
  // The palest day skies.
  const Date now = Date::since1970(tenOClock);
  auto kinds = forecastPerKind(now);
  for (const char* kind : {"partlyCloudy", "fog", "snow", "blizzard"}) {
    ASSERT_TRUE(kinds.count(kind)) << kind;
    Forecast f = kinds.at(kind);
    f.current.isDay = true;
    std::vector<PlaceWeather> cities{{place("Innsbruck", 47.27, 11.4, true), f}};
    for (const char* name : {"Vienna", "London", "Tokyo"}) cities.push_back({place(name), f});
    check(entry(cities, now), kind, ui::RenderingMode::fullColor, gfx::Appearance::light);
  }
}

}  // namespace
}  // namespace brisel
