#include "bar/bar_line.hpp"

#include <nlohmann/json.hpp>

#include "platform/foundation/localization.hpp"
#include "platform/foundation/text.hpp"

namespace brisel::bar {
namespace {

// Muted text for a stale or missing forecast: the widget's muted white on a dark bar.
constexpr const char* kMutedColor = "#979795";
constexpr int kTooltipHours = 5;

// What every format is made from.
struct Summary {
  std::string name;
  std::string text;  // glyph and temperature, or the placeholder's
  std::optional<Reading> reading;
  std::string condition, headline, highLow, hours;
  std::optional<int> precipitation;
  std::optional<std::string> stale;
  std::optional<std::string> note;     // why the forecast is late, for the tooltip
  std::optional<std::string> failure;  // "Forecast unavailable: <reason>"
};

// "%lld" placeholders of a localisable key, filled in order.
std::string fill(std::string pattern, std::initializer_list<std::int64_t> values) {
  for (auto value : values) {
    auto at = pattern.find("%lld");
    if (at == std::string::npos) break;
    pattern.replace(at, 4, std::to_string(value));
  }
  return pattern;
}

// Two parts with a space between, or the one that is not empty.
std::string joined(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return a + b;
  return a + " " + b;
}

Summary summarize(const BriselEntry& entry, Icons icons) {
  Summary s;
  auto primary = entry.primary();
  s.name = primary ? primary->place.name : platform::localized("Brisel");
  s.note = entry.serviceNote();
  if (primary && primary->failure) s.failure = platform::localized("Forecast unavailable: ") + *primary->failure;
  if (!primary || !primary->forecast) {
    s.text = joined(unavailableGlyph(icons), platform::localized("—"));
    s.condition = platform::localized("Waiting for the sky…");
    return s;
  }
  const Forecast& forecast = *primary->forecast;
  const TempUnit unit = entry.unit;
  Reading reading = forecast.reading(entry.date);
  s.reading = reading;
  s.text = joined(glyph(reading.kind, reading.isDay, icons),
                  fill(platform::localized("%lld°"), {unit.temp(reading.temperature)}));
  s.condition = WeatherKind::describe(reading.code);
  s.headline = forecast.headline(unit, entry.date);
  if (auto day = forecast.day(entry.date))
    s.highLow = fill(platform::localized("H %lld°  L %lld°"), {unit.temp(day->high), unit.temp(day->low)});
  // The hour in force is the first that began at most 3599 s before the
  // entry, as in the widget's hour strip; the tooltip lists the ones after it.
  auto label = Fmt::hour(forecast.timeZone);
  int listed = -1;
  for (const auto& hour : forecast.hours) {
    if (hour.date < entry.date - 3599) continue;
    if (listed < 0) {
      s.precipitation = hour.precipProbability;
    } else {
      std::string item = joined(label->string(hour.date), glyph(hour.kind(), hour.isDay, icons));
      s.hours += (s.hours.empty() ? "" : "  ") +
                 joined(item, fill(platform::localized("%lld°"), {unit.temp(hour.temperature)}));
    }
    if (++listed == kTooltipHours) break;
  }
  s.stale = primary->staleLabel();
  return s;
}

std::string dump(const nlohmann::ordered_json& object) {
  // Names come from outside; a broken byte must not stop the line.
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string waybar(const Summary& s) {
  std::vector<std::string> tooltip{s.name, s.condition, s.headline, s.highLow, s.hours};
  if (s.failure) tooltip.push_back(*s.failure);
  if (s.stale) tooltip.push_back(*s.stale);
  if (s.note) tooltip.push_back(*s.note);
  tooltip.push_back(platform::localized(kCredit));
  std::string tip;
  for (const auto& line : tooltip)
    if (!line.empty()) tip += (tip.empty() ? "" : "\n") + escapeMarkup(line);

  nlohmann::ordered_json classes = nlohmann::ordered_json::array();
  if (s.reading) {
    classes.push_back(s.reading->kind.rawValue());
    classes.push_back(s.reading->isDay ? "day" : "night");
    if (s.stale) classes.push_back("stale");
  } else {
    classes.push_back("unavailable");
  }
  nlohmann::ordered_json out = {{"text", escapeMarkup(s.text)},
                                {"alt", s.reading ? s.reading->kind.rawValue() : "unavailable"},
                                {"tooltip", tip},
                                {"class", classes}};
  if (s.precipitation) out["percentage"] = *s.precipitation;
  return dump(out);
}

// The text, the place and, for a kept forecast, its time. A bar draws the
// line as one paragraph, so the name is set apart: right-to-left letters,
// or an override in it, cannot reorder what follows.
std::string fullText(const Summary& s, bool isolateName = true) {
  std::string text = s.text + " " + (isolateName ? platform::text::isolated(s.name) : s.name);
  if (s.stale) text += " · " + *s.stale;
  return text;
}

std::string i3blocks(const Summary& s) {
  // i3blocks shows a block's tooltip from the i3bar protocol's "tooltip" key
  // where the bar supports it (swaybar ignores keys it does not know).
  const std::string credit = platform::localized(kCredit);
  std::string tip = s.note ? *s.note + "\n" + credit : credit;
  nlohmann::ordered_json out = {{"full_text", fullText(s)}, {"short_text", s.text}, {"tooltip", tip}};
  if (s.stale || !s.reading) out["color"] = kMutedColor;
  return dump(out);
}

// One line it must stay, and a terminal must not be steered: line breaks,
// other controls and directional overrides in a name become spaces.
std::string plain(const Summary& s) { return platform::text::printable(fullText(s, false)); }

}  // namespace

std::optional<Format> formatFromRaw(std::string_view raw) {
  if (raw == "waybar") return Format::waybar;
  if (raw == "i3blocks") return Format::i3blocks;
  if (raw == "text") return Format::text;
  return std::nullopt;
}

std::string line(const BriselEntry& entry, Format format, Icons icons) {
  Summary s = summarize(entry, icons);
  switch (format) {
    case Format::waybar: return waybar(s);
    case Format::i3blocks: return i3blocks(s);
    case Format::text: break;
  }
  return plain(s);
}

std::string escapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace brisel::bar
