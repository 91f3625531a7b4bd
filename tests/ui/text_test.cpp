#include <gtest/gtest.h>

#include <thread>

#include "platform/graphics/render.hpp"
#include "platform/graphics/text_layout.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/view.hpp"

namespace brisel::ui {
namespace {

// The offered size is an upper bound, and the node's frame reports what the text took of it. The
// default 300 by 500 leaves short samples unconstrained.
LaidOutNode lay(const View& v, double width = 300, double height = 500) { return layout(v, {0, 0, width, height}); }

gfx::Font condensed(double size) {
  gfx::Font f;
  f.family = "Noto Sans";
  f.stretch = gfx::FontStretch::condensed;
  f.size = size;
  f.name = "AvenirNextCondensed-Regular";
  return f;
}

const std::string longText = "Rain likely from 12:20 PM, turning to snow in the evening with gusts from the north west";

TEST(Text, LineLimitCutsTheTailWithAnEllipsis) {
  // One unlimited style is the base of all three variants, so they differ only in their line
  // limit.
  auto style = Text::verbatim(longText).font(condensed(13));
  auto one = lay(style.lineLimit(1), 150);
  auto two = lay(style.lineLimit(2), 150);
  auto free = lay(style, 150);
  EXPECT_TRUE(one.attributes.value("truncated", false));
  EXPECT_TRUE(two.attributes.value("truncated", false));
  // The attribute is absent, not false, when nothing was cut. That is why the reads above pass a
  // default.
  EXPECT_FALSE(free.attributes.contains("truncated"));
  EXPECT_EQ(one.attributes["text"], longText);  // the dump keeps the whole text
  EXPECT_LE(one.frame.width, 150);
  // Both heights are whole lines, so two lines measure twice one line, within a point for
  // rounding.
  EXPECT_NEAR(two.frame.height, 2 * one.frame.height, 1);
  EXPECT_GT(free.frame.height, 2.5 * one.frame.height);  // wraps onto as many lines as it needs
  auto fits = lay(Text::verbatim("Short").font(condensed(13)).lineLimit(1), 150);
  EXPECT_FALSE(fits.attributes.contains("truncated"));
}

// Broken bytes from outside are shown as replacement characters, and the
// cut of a text that holds them ends in an ellipsis like any other.
TEST(Text, BrokenUTF8IsSetAsReplacementCharacters) {
  gfx::Font font = condensed(13);
  EXPECT_EQ(gfx::TextLayout("Bad \xff byte", font).lines(), std::vector<std::string>{"Bad \uFFFD byte"});
  const gfx::TextLayout cut(std::string(40, 'x') + "\xc3" + std::string(40, 'y'), font, 0, {60, std::nullopt, 1});
  ASSERT_EQ(cut.lines().size(), 1u);
  EXPECT_TRUE(cut.lines()[0].ends_with("…")) << cut.lines()[0];
}

// A name with an override or an isolate, a combining mark after a space and
// Hebrew once made Pango abort when cut to a width of nothing. The controls
// are left out: on its own line they could only reverse the name itself.
TEST(Text, DirectionalControlsAreLeftOutOfWhatIsSet) {
  for (const char* control : {"\u202e", "\u2067", "\u202b"}) {
    const std::string name = std::string("IFAbc") + control + "def \u0357שלם";
    for (double width : {0.0, 1.0, 40.0}) {
      const gfx::TextLayout layout(name, condensed(15.6), width == 1.0 ? 0.4 : 0, {width, std::nullopt, 1});
      ASSERT_FALSE(layout.lines().empty());
      for (const auto& line : layout.lines()) EXPECT_EQ(line.find(control), std::string::npos) << line;
    }
  }
  EXPECT_EQ(gfx::TextLayout("a\u200fb", condensed(13)).lines(), std::vector<std::string>{"a\u200fb"});

  // A combining mark after a space, then spaces, in a point or less: no
  // controls there, and Pango aborted all the same.
  for (double width : {0.0, 1.0})
    EXPECT_FALSE(gfx::TextLayout("k\n \u0615   ", condensed(15.6), 0.4, {width, std::nullopt, 3}).lines().empty());
}

TEST(Text, ChoosesItsNaturalWidthWhenThereIsRoom) {
  auto narrow = lay(Text::verbatim("Now").font(condensed(13)), 300);
  EXPECT_GT(narrow.frame.width, 10);
  EXPECT_LT(narrow.frame.width, 40);
  // One line as tall as accented Latin letters reach, not the font's 1.36 em.
  EXPECT_GT(narrow.frame.height, 13 * 1.1);
  EXPECT_LT(narrow.frame.height, 13 * 1.3);
}

TEST(Text, FontAndColourInTheDump) {
  auto t = lay(Text::verbatim("x").font(condensed(13.8)).color(gfx::Color::white(0.62)));
  EXPECT_EQ(t.attributes["font"], "AvenirNextCondensed-Regular 13.8");
  // White at opacity 0.62 has the alpha byte 0.62 × 255 ≈ 158, which is 9E in hex.
  EXPECT_EQ(t.attributes["color"], "#FFFFFF9E");
  auto mono = lay(Text::verbatim("x").font(systemFont(9, gfx::FontWeight::medium)));
  EXPECT_EQ(mono.attributes["font"], "System-Medium 9");
}

TEST(Text, KeysGoThroughTheStringTableAndFormatNumbers) {
  // Keys are formatted with their arguments, so "100%% %lld" with 5 becomes "100% 5". Verbatim
  // text skips formatting and keeps its "%lld". Uppercasing may lengthen a string, as the ß that
  // turns into SS shows.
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
  // The tags must take up width of their own. If they were parsed away, both layouts would measure
  // the same text.
  EXPECT_GT(gfx::TextLayout(name, systemFont()).size().width, gfx::TextLayout("Wien & Co", systemFont()).size().width);
}

TEST(Text, TrackingAndMonospacedDigitsWiden) {
  auto plain = lay(Text::verbatim("BRISEL").font(condensed(12)));
  auto tracked = lay(Text::verbatim("BRISEL").font(condensed(12)).tracking(3));
  // Six letters have five gaps, so tracking 3 adds 15 points. Tracking after the last letter as
  // well would add 18 and fail.
  EXPECT_NEAR(tracked.frame.width - plain.frame.width, 5 * 3, 0.5);  // between the six letters
  EXPECT_EQ(tracked.attributes["tracking"], 3);
  // With tabular figures "1" is as wide as "0".
  auto one = lay(Text::verbatim("111").font(condensed(40)).monospacedDigit());
  auto zero = lay(Text::verbatim("000").font(condensed(40)).monospacedDigit());
  EXPECT_NEAR(one.frame.width, zero.frame.width, 0.01);
}

TEST(Text, ALineLimitNeverOutgrowsTheOfferedHeight) {
  // The height of one line is measured, not assumed, so the cases below hold for whatever metrics
  // the font has.
  const double line = lay(Text::verbatim("x").font(condensed(13))).frame.height;
  struct Case {
    double height;
    int lines;
  } cases[] = {{line * 1.5, 1}, {line * 0.5, 1}, {line * 2, 2}, {line * 5, 2}};
  // The smaller of the line limit and the whole lines that fit wins: 1.5 lines of height give one,
  // and 5 are still held to two. One line is the minimum, so half a line of height also gives one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    auto t = lay(Text::verbatim(longText).font(condensed(13)).lineLimit(2), 150, c.height);
    EXPECT_NEAR(t.frame.height, c.lines * line, 0.01);
    EXPECT_TRUE(t.attributes.value("truncated", false));
  }
}

TEST(Text, ACutTextEndsRightAfterItsLastLetter) {
  // Every width puts the cut somewhere else, after a letter or after a space.
  const std::string words = "Dry skies, peaking at 21° around 3 PM and a very long tail";
  // The uncut width bounds the loop below. With a natural width of 300 and a limit of 2, widths
  // stop short of 130, which leaves at least 40 points too many for two lines, so a cut is
  // certain.
  const double natural = gfx::TextLayout(words, condensed(13)).size().width;
  for (int limit : {1, 2}) {
    for (double width = 40; width < natural / limit - 20; width += 1.5) {
      gfx::TextLayout t(words, condensed(13), 0, {width, std::nullopt, limit});
      ASSERT_TRUE(t.isTruncated()) << width;
      auto lines = t.lines();
      ASSERT_EQ(int(lines.size()), limit) << width;
      const std::string& last = lines.back();
      // The ellipsis takes three bytes in UTF-8. This guard keeps the substr offset below from
      // wrapping around on a shorter line.
      ASSERT_GE(last.size(), 3u);
      EXPECT_EQ(last.substr(last.size() - 3), "…") << width;
      if (last.size() > 3) {
        // The byte before the ellipsis must not be a space: a cut after "Dry " has to read "Dry…".
        EXPECT_NE(last[last.size() - 4], ' ') << width << ": " << last;
      }
      EXPECT_LE(t.size().width, width + 0.01);
    }
  }
}

// The layout as drawn, in points at scale 2.
gfx::Image picture(double width, double height, const std::function<void(gfx::GraphicsContext&)>& draw) {
  return gfx::renderImage({width, height}, 2, [&](gfx::GraphicsContext& g, gfx::Size) { draw(g); });
}

TEST(Text, ALongNameBreaksWithoutHyphens) {
  const std::string name = "Llanfairpwllgwyngyllgogerychwyrndrobwllllantysiliogogogoch";
  // Only a width is given, so the name may take as many lines as it needs, and its single word
  // forces breaks inside the word.
  gfx::TextLayout wrapped(name, condensed(16), 0, {90.0});
  auto lines = wrapped.lines();
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const auto& l : lines) joined += l;
  // Joining the lines must restore the name byte for byte, with nothing dropped or inserted at a
  // break. This covers the reported strings; the pictures below cover the ink.
  EXPECT_EQ(joined, name);
  // Drawn line by line, the text has exactly the ink of the wrapped layout:
  // a hyphen at a break would be ink of its own.
  const double lineHeight = gfx::TextLayout("x", condensed(16)).size().height;
  auto whole = picture(100, wrapped.size().height, [&](gfx::GraphicsContext& g) {
    g.draw(wrapped, {0, 0}, gfx::RGBA{0, 0, 0, 1});
  });
  auto byLine = picture(100, wrapped.size().height, [&](gfx::GraphicsContext& g) {
    // Each line is set again without bounds and placed at a multiple of the single line height, so
    // any drift in line spacing would show as differing pixels too.
    for (std::size_t i = 0; i < lines.size(); ++i)
      g.draw(gfx::TextLayout(lines[i], condensed(16)), {0, double(i) * lineHeight}, gfx::RGBA{0, 0, 0, 1});
  });
  auto a = whole.rgbaBytes(), b = byLine.rgbaBytes();
  ASSERT_EQ(a.size(), b.size());
  int differing = 0;
  // Only alpha is compared, as the text is black. Differences up to 64 of 255 count as
  // antialiasing noise, and at most three pixels may differ by more.
  for (std::size_t i = 3; i < a.size(); i += 4) differing += std::abs(int(a[i]) - int(b[i])) > 64;
  EXPECT_LT(differing, 4);
}

TEST(Text, LettersSitInsideTheirLineBox) {
  for (const char* sample : {"Ústí Åre gjpqy", "0123456789°", "Zürich"}) {
    for (double size : {9.0, 13.0, 60.0}) {
      gfx::TextLayout t(sample, condensed(size));
      auto ink = t.inkBounds();
      // The tolerance grows with the font: 5% is 0.45 points at size 9 and 3 points at size 60.
      // The samples combine accents above capitals with descenders, the two extremes of the box.
      EXPECT_GE(ink.y, -0.05 * size) << sample << " " << size;
      EXPECT_LE(ink.maxY(), t.size().height + 0.05 * size) << sample << " " << size;
    }
  }
}

// Settings are kept and shared between layouts: one text set under other
// bounds, in another font or with other tracking is a setting of its own,
// and wrapping or cutting it never changes a setting handed out before.
TEST(Text, ASettingNeverStandsInForAnother) {
  // Size and lines together identify a setting well enough to tell every case below from the
  // others.
  const auto alone = [](gfx::TextLayout t) { return std::make_pair(t.size(), t.lines()); };
  gfx::Font bold = condensed(13);
  bold.weight = gfx::FontWeight::bold;
  struct Case {
    const char* what;
    gfx::Font font;
    double tracking;
    gfx::TextBounds bounds;
  } cases[] = {
      {"natural", condensed(13), 0, {}},
      {"wrapped", condensed(13), 0, {120.0}},
      {"narrower", condensed(13), 0, {90.0}},
      {"cut", condensed(13), 0, {120.0, std::nullopt, 1}},
      {"cut to two", condensed(13), 0, {120.0, std::nullopt, 2}},
      {"cut by height", condensed(13), 0, {150.0, 35.0}},
      {"larger", condensed(14), 0, {}},
      {"bold", bold, 0, {}},
      {"tracked", condensed(13), 1, {}},
  };
  std::vector<std::pair<gfx::Size, std::vector<std::string>>> first;
  // Keeping every layout alive while later ones are made is the point of the test: a setting
  // altered through sharing would show when the kept layouts are read again.
  std::vector<gfx::TextLayout> kept;
  for (const auto& c : cases) {
    kept.emplace_back(longText, c.font, c.tracking, c.bounds);
    first.push_back(alone(kept.back()));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    // The layouts made first are unchanged by all that were made after them.
    EXPECT_EQ(alone(kept[i]), first[i]);
    // Every pair is compared once. A lookup that ignored the font, the tracking or one of the
    // bounds would give two cases the same result.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first[i], first[j]) << cases[j].what;
  }
  EXPECT_EQ(first[0].second.size(), 1u);
  // The same text and width with and without a line limit, to show that the cut state belongs to
  // one setting and does not leak into the other.
  EXPECT_TRUE(gfx::TextLayout(longText, condensed(13), 0, {120.0, std::nullopt, 1}).isTruncated());
  EXPECT_FALSE(gfx::TextLayout(longText, condensed(13), 0, {120.0}).isTruncated());
}

// The host may lay widgets out on several threads at once.
TEST(Text, SetsTheSameOnSeveralThreadsAtOnce) {
  std::vector<std::string> texts;
  // The leading numbers 0, 7, 14 and so on make all 40 texts distinct, even where their tails are
  // short.
  for (int i = 0; i < 40; ++i) texts.push_back(std::to_string(i * 7) + "° " + longText.substr(0, std::size_t(i)));
  auto sizes = [&] {
    std::vector<gfx::Size> out;
    // Three rounds over the 40 texts give 120 sizes, and rounds two and three ask for texts that
    // were already set.
    for (int round = 0; round < 3; ++round)
      for (const auto& t : texts) out.push_back(gfx::TextLayout(t, condensed(13), 0, {100.0, std::nullopt, 2}).size());
    return out;
  };
  // A run on one thread gives the reference before the others start.
  const auto expected = sizes();
  std::vector<gfx::Size> a, b;
  // Each thread writes only its own vector, so whatever they share lies within the text layout.
  std::thread one([&] { a = sizes(); }), two([&] { b = sizes(); });
  // Both threads must be joined before a and b are read. A std::thread destroyed while still
  // joinable would end the program.
  one.join();
  two.join();
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
}

}  // namespace
}  // namespace brisel::ui
