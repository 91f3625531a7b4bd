// The headline in each language the program ships: ctest runs this file once
// per catalogue with LANGUAGE set (and once without, in English), and each
// run checks the sentences written by hand for its language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>

#include "model/forecast.hpp"

namespace brisel {
namespace {

using platform::TimeZone;

// Midnight UTC, so adding whole hours gives round clock times on a known day.
constexpr double kMidnight = 1772582400;  // 2026-03-04 00:00 UTC
// 10:00 and 22:00 UTC. The cases look at most three hours ahead: from the morning that stays on
// the same day (13:00 at the latest), from the evening it crosses midnight, as 22:00 + 3 h is
// 01:00 the next day. This is what separates the "today" cases from the "tomorrow" ones.
constexpr double kMorning = kMidnight + 10 * 3600, kEvening = kMidnight + 22 * 3600;

// One later hour of a case, written as {code, probability in percent, temperature in °C}; its time
// comes from its place in the list.
struct Next {
  int code;
  int probability;
  double temperature;
};

// The current hour at `now` with `code` at 10 °C, then one hour after
// another as given.
Forecast forecast(double now, int code, const std::vector<Next>& next) {
  Forecast f;
  f.timeZone = TimeZone::gmt();
  f.current.time = Date::since1970(now);
  f.current.code = code;
  f.current.temperature = 10;
  // The current hour comes first, at 100 percent, so an hour's index in `hours` is also its
  // distance from `now` in hours.
  f.hours.push_back(Forecast::Hour{Date::since1970(now), 10, code, 100, true});
  // next[0] lies one hour after `now`, next[1] two hours after it; an empty list leaves a forecast
  // of the current hour alone.
  for (std::size_t i = 0; i < next.size(); ++i)
    f.hours.push_back(Forecast::Hour{Date::since1970(now + (i + 1) * 3600.0), next[i].temperature, next[i].code,
                                     next[i].probability, true});
  return f;
}

// LANGUAGE may hold a colon-separated list of preferences, of which the first counts: "de:en"
// gives "de". Unset, empty or starting with a colon, it gives "en".
std::string language() {
  const char* list = std::getenv("LANGUAGE");
  std::string first = list ? std::string(list).substr(0, std::string(list).find(':')) : "";
  return first.empty() ? "en" : first;
}

struct Case {
  const char* what;
  double now;
  Forecast forecast;
  int hoursAhead;  // the hour whose time the sentence names
};

// The order matters: the sentences of each language are matched to these cases by position. A case
// added, removed or moved here needs the same change in every list of kSentences.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"rain easing today", kMorning, forecast(kMorning, 63, {{63, 80, 10}, {63, 20, 10}}), 2},
      {"storms easing tomorrow", kEvening, forecast(kEvening, 95, {{95, 90, 10}, {95, 90, 10}, {95, 10, 10}}), 3},
      {"snow settling in", kMorning, forecast(kMorning, 73, {{73, 60, 0}, {73, 60, 0}}), 0},
      {"sleet settling in", kMorning, forecast(kMorning, 66, {}), 0},
      {"drizzle likely today", kMorning, forecast(kMorning, 0, {{0, 10, 10}, {53, 60, 10}}), 2},
      {"storms likely tomorrow", kEvening, forecast(kEvening, 0, {{0, 0, 10}, {0, 0, 10}, {95, 70, 10}}), 3},
      {"dry peak today", kMorning, forecast(kMorning, 0, {{0, 0, 12}, {0, 0, 21}, {0, 0, 15}}), 2},
      {"dry peak tomorrow", kEvening, forecast(kEvening, 0, {{0, 0, 10}, {0, 0, 10}, {0, 0, 18}}), 3},
      {"dry", kMorning, forecast(kMorning, 0, {{0, 0, 10}, {0, 0, 10}}), 0},
  };
  return all;
}

// "{t}" stands for the clock time, which follows the locale's own format.
const std::map<std::string, std::vector<std::string>> kSentences = {
    {"en",
     {"Rain easing around {t}.", "Storms easing around tomorrow {t}.", "Snow settling in for the day.",
      "Sleet settling in for the day.", "Drizzle likely from {t}.", "Storms likely from tomorrow {t}.",
      "Dry skies, peaking at 21° around {t}.", "Dry skies, peaking at 18° around tomorrow {t}.",
      "Dry for the next 24 hours."}},
    {"de",
     {"Regen lässt gegen {t} nach.", "Gewitter lassen morgen gegen {t} nach.", "Schneefall hält den ganzen Tag an.",
      "Schneeregen hält den ganzen Tag an.", "Nieselregen wahrscheinlich ab {t}.",
      "Gewitter wahrscheinlich morgen ab {t}.", "Trocken, bis zu 21° gegen {t}.",
      "Trocken, morgen gegen {t} bis zu 18°.", "Trocken in den nächsten 24 Stunden."}},
    {"fr",
     {"La pluie faiblit vers {t}.", "Les orages faiblissent demain vers {t}.", "Neige toute la journée.",
      "Neige fondue toute la journée.", "Bruine probable dès {t}.", "Orages probables demain dès {t}.",
      "Temps sec, jusqu’à 21° vers {t}.", "Temps sec, jusqu’à 18° demain vers {t}.",
      "Temps sec pour les 24 prochaines heures."}},
    {"es",
     {"La lluvia amaina hacia las {t}.", "Las tormentas amainan mañana hacia las {t}.", "Nieve durante todo el día.",
      "Aguanieve durante todo el día.", "Probable llovizna desde las {t}.", "Probables tormentas mañana desde las {t}.",
      "Seco, con máxima de 21° hacia las {t}.", "Seco, con máxima de 18° mañana hacia las {t}.",
      "Seco durante las próximas 24 horas."}},
    {"pl",
     {"Deszcz słabnie około {t}.", "Burze słabną jutro około {t}.", "Śnieg przez cały dzień.",
      "Deszcz ze śniegiem przez cały dzień.", "Prawdopodobna mżawka od {t}.", "Prawdopodobne burze jutro od {t}.",
      "Sucho, do 21° około {t}.", "Sucho, do 18° jutro około {t}.", "Bez opadów przez najbliższe 24 godziny."}},
};

TEST(HeadlineSentences, ReadAsWrittenInTheLanguage) {
  const auto found = kSentences.find(language());
  // Must stop the test here, since `found` is dereferenced next.
  ASSERT_NE(found, kSentences.end()) << "no sentences written for " << language();
  const auto& sentences = found->second;
  // Guards the indexing below, but only the count: two sentences swapped within a list show up as
  // failed comparisons instead.
  ASSERT_EQ(sentences.size(), cases().size());
  // The same zone as the forecasts carry, so that the expected clock time and the headline's refer
  // to the same hour.
  auto clock = Fmt::time(TimeZone::gmt());
  for (std::size_t i = 0; i < cases().size(); ++i) {
    const Case& c = cases()[i];
    std::string expected = sentences[i];
    // Sentences without a time stay as they are, and their hoursAhead of 0 goes unused. For "rain
    // easing today" the placeholder becomes the clock text of 10:00 + 2 h, 12:00 in the locale's
    // format.
    if (auto at = expected.find("{t}"); at != std::string::npos)
      expected.replace(at, 3, clock->string(Date::since1970(c.now + c.hoursAhead * 3600)));
    EXPECT_EQ(c.forecast.headline(TempUnit::celsius, Date::since1970(c.now)), expected) << c.what;
  }
}

}  // namespace
}  // namespace brisel
