// Every widget keeps its content inside the content margins, with the sample
// entry and with data at its extremes.
#include <gtest/gtest.h>

#include "view_support.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace brisel {
namespace {

using namespace viewtest;
using ui::WidgetFamily;

const char* const longNames[] = {
    "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch",
    "Santa Cruz de la Sierra del Norte Grande",
    "Ústí nad Labem-Střekov",
    "Bad Münstereifel im Hochgebirge",
    "Pjóðgarðurinn á Þingvöllum",
    "Yogyakarta Special Region",
};

// Six places with long names (the first the current location), their
// temperatures near `temperature`, conditions with long texts; the first
// forecast was kept from an earlier fetch, the last one failed.
BriselEntry extreme(double temperature) {
  const Date now = Date::since1970(tenOClock);
  std::vector<PlaceWeather> cities;
  const int codes[] = {99, 67, 57, 86, 65, 45};
  for (int i = 0; i < 6; ++i) {
    auto f = forecast(now, temperature, codes[i]);
    f.fetchedAt = now - 7200;
    PlaceWeather city{place(longNames[i], 10 + i, 20 + i, i == 0), f, i == 0};
    if (i == 5) city.forecast.reset();
    cities.push_back(city);
  }
  return entry(cities, now);
}

struct Family {
  const char* widget;
  WidgetFamily family;
};

ui::View widget(const std::string& name, const BriselEntry& e) {
  return name == "now" ? NowWidgetView::make(e) : CitiesWidgetView::make(e, std::nullopt, true);
}

std::string describe(const ui::LaidOutNode& n) {
  return n.type + " " + n.attributes.value("text", n.attributes.value("symbol", std::string())) + " " +
         std::to_string(n.frame.x) + "," + std::to_string(n.frame.y) + " " + std::to_string(n.frame.width) + "×" +
         std::to_string(n.frame.height);
}

// The large temperature moves 2 points up towards the header by design; its
// line box starts well above its digits, so that much is allowed.
bool overlaps(const gfx::Rect& a, const gfx::Rect& b) {
  constexpr double e = 0.01, up = 2 + e;
  return a.x < b.maxX() - e && b.x < a.maxX() - e && a.y < b.maxY() - up && b.y < a.maxY() - up;
}

TEST(WidgetFit, EveryNodeStaysInsideTheContentMargins) {
  const Family families[] = {{"now", WidgetFamily::systemSmall},     {"now", WidgetFamily::systemMedium},
                             {"now", WidgetFamily::systemLarge},     {"now", WidgetFamily::systemExtraLarge},
                             {"cities", WidgetFamily::systemMedium}, {"cities", WidgetFamily::systemLarge}};
  struct Entry {
    const char* name;
    BriselEntry entry;
  };
  const Entry entries[] = {{"sample", BriselEntry::sample(true)}, {"-55°", extreme(-55)}, {"214°", extreme(214)}};
  for (const auto& f : families) {
    for (const auto& e : entries) {
      auto w = render(widget(f.widget, e.entry), f.family);
      SCOPED_TRACE(std::string(f.widget) + " " + ui::rawValue(f.family) + " " + e.name);
      const double m = ui::contentMargin(f.family);
      const gfx::Rect area{m, m, w.size.width - 2 * m, w.size.height - 2 * m};
      constexpr double eps = 0.01;
      for (const auto* n : w.root.find([](const ui::LaidOutNode&) { return true; })) {
        EXPECT_TRUE(n->frame.x >= area.x - eps && n->frame.y >= area.y - eps && n->frame.maxX() <= area.maxX() + eps &&
                    n->frame.maxY() <= area.maxY() + eps)
            << describe(*n);
      }
      // Lines of text never run into each other or into a row divider.
      auto texts = ofType(w.root, "text");
      auto dividers =
          w.root.find([](const ui::LaidOutNode& n) { return n.type == "rectangle" && n.frame.height == 1; });
      for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(overlaps(texts[i]->frame, texts[j]->frame))
              << describe(*texts[i]) << " / " << describe(*texts[j]);
        for (const auto* d : dividers) EXPECT_FALSE(overlaps(texts[i]->frame, d->frame)) << describe(*texts[i]);
      }
    }
  }
}

}  // namespace
}  // namespace brisel
