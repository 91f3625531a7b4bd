#include <gtest/gtest.h>

#include "platform/graphics/text_layout.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

LaidOutNode lay(const View& v, double width = 300, double height = 500) {
  return layout(v, {0, 0, width, height});
}

gfx::Font condensed(double size) {
  gfx::Font f;
  f.family = "Noto Sans";
  f.stretch = gfx::FontStretch::condensed;
  f.size = size;
  f.name = "AvenirNextCondensed-Regular";
  return f;
}

const std::string longText =
    "Rain likely from 12:20 PM, turning to snow in the evening with gusts from the north west";

TEST(Text, LineLimitCutsTheTailWithAnEllipsis) {
  auto style = Text::verbatim(longText).font(condensed(13));
  auto one = lay(style.lineLimit(1), 150);
  auto two = lay(style.lineLimit(2), 150);
  auto free = lay(style, 150);
  EXPECT_TRUE(one.attributes.value("truncated", false));
  EXPECT_TRUE(two.attributes.value("truncated", false));
  EXPECT_FALSE(free.attributes.contains("truncated"));
  EXPECT_EQ(one.attributes["text"], longText);  // the dump keeps the whole text
  EXPECT_LE(one.frame.width, 150);
  EXPECT_NEAR(two.frame.height, 2 * one.frame.height, 1);
  EXPECT_GT(free.frame.height, 2.5 * one.frame.height);  // wraps onto as many lines as it needs
  auto fits = lay(Text::verbatim("Short").font(condensed(13)).lineLimit(1), 150);
  EXPECT_FALSE(fits.attributes.contains("truncated"));
}

TEST(Text, ChoosesItsNaturalWidthWhenThereIsRoom) {
  auto narrow = lay(Text::verbatim("Now").font(condensed(13)), 300);
  EXPECT_GT(narrow.frame.width, 10);
  EXPECT_LT(narrow.frame.width, 40);
  EXPECT_NEAR(narrow.frame.height, 13 * 1.36, 2);  // one line of the font
}

TEST(Text, FontAndColourInTheDump) {
  auto t = lay(Text::verbatim("x").font(condensed(13.8)).color(gfx::Color::white(0.62)));
  EXPECT_EQ(t.attributes["font"], "AvenirNextCondensed-Regular 13.8");
  EXPECT_EQ(t.attributes["color"], "#FFFFFF9E");
  auto mono = lay(Text::verbatim("x").font(systemFont(9, gfx::FontWeight::medium)));
  EXPECT_EQ(mono.attributes["font"], "System-Medium 9");
}

TEST(Text, KeysGoThroughTheStringTableAndFormatNumbers) {
  struct Case {
    Text text;
    std::string shown;
  } cases[] = {
      {Text::key("Waiting for the sky…"), "Waiting for the sky…"},
      {Text::key("%lld°", {-3}), "-3°"},
      {Text::key("H %lld°  L %lld°", {17, -8}), "H 17°  L -8°"},
      {Text::key("%lld° / %lld°", {9, 0}), "9° / 0°"},
      {Text::key("100%% %lld", {5}), "100% 5"},
      {Text::key("cities").uppercased(), "CITIES"},
      {Text::verbatim("straße").uppercased(), "STRASSE"},
      {Text::verbatim("%lld stays"), "%lld stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(lay(c.text).attributes["text"], c.shown);
}

TEST(Text, UserTextIsNeverMarkup) {
  const std::string name = "<b>Wien</b> & <span size='99999'>Co</span>";
  auto shown = lay(Text::verbatim(name));
  EXPECT_EQ(shown.attributes["text"], name);
  // Set as markup the span would make the text enormous; as plain text it is one small line.
  EXPECT_LT(shown.frame.height, 30);
  EXPECT_GT(gfx::TextLayout(name, systemFont()).size().width, gfx::TextLayout("Wien & Co", systemFont()).size().width);
}

TEST(Text, TrackingAndMonospacedDigitsWiden) {
  auto plain = lay(Text::verbatim("BRISEL").font(condensed(12)));
  auto tracked = lay(Text::verbatim("BRISEL").font(condensed(12)).tracking(3));
  EXPECT_NEAR(tracked.frame.width - plain.frame.width, 5 * 3, 0.5);  // between the six letters
  EXPECT_EQ(tracked.attributes["tracking"], 3);
  // With tabular figures "1" is as wide as "0".
  auto one = lay(Text::verbatim("111").font(condensed(40)).monospacedDigit());
  auto zero = lay(Text::verbatim("000").font(condensed(40)).monospacedDigit());
  EXPECT_NEAR(one.frame.width, zero.frame.width, 0.01);
}

}  // namespace
}  // namespace brisel::ui
