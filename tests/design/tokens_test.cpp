#include "design/tokens.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ui/contrast.hpp"

namespace brisel {
namespace {

using gfx::Appearance;
using gfx::RGBA;

RGBA rgb(std::uint32_t v, double a) {
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}

TEST(Hex, SplitsBytesAndIgnoresHighBits) {
  EXPECT_EQ(hex(0xF2C500).resolved(Appearance::light), (RGBA{242 / 255.0, 197 / 255.0, 0, 1}));
  EXPECT_EQ(hex(0xFFF2C500, 0.3), hex(0xF2C500, 0.3));
  EXPECT_FALSE(hex(0x123456).isDynamic());
  EXPECT_EQ(hex(0x123456, 0.25).resolved(Appearance::dark).alpha, 0.25);
}

TEST(Dynamic, ResolvesPerAppearanceWithOptionalDarkOpacity) {
  const auto c = dynamic(0x0A0A0B, 0xF3F3F0, 0.48, 0.52);
  EXPECT_EQ(c.resolved(Appearance::light), rgb(0x0A0A0B, 0.48));
  EXPECT_EQ(c.resolved(Appearance::dark), rgb(0xF3F3F0, 0.52));
  // Anything that is not dark takes the light value.
  EXPECT_EQ(c.resolved(Appearance::unspecified), rgb(0x0A0A0B, 0.48));
  // Without a dark opacity the dark variant uses `alpha`.
  EXPECT_EQ(dynamic(0x111111, 0x222222, 0.6).resolved(Appearance::dark), rgb(0x222222, 0.6));
}

// A colour drawn over an opaque one, as the screen shows it.
RGBA over(const RGBA& top, const RGBA& below) {
  const double a = top.alpha;
  return {top.red * a + below.red * (1 - a), top.green * a + below.green * (1 - a), top.blue * a + below.blue * (1 - a),
          1};
}

double contrastOf(const gfx::Color& text, const gfx::Color& ground, Appearance appearance) {
  const RGBA below = ground.resolved(appearance);
  return ui::contrast::ratio(over(text.resolved(appearance), below), below);
}

constexpr Appearance kAppearances[] = {Appearance::light, Appearance::dark};

// The pairs the views and the window draw one on the other read in both
// appearances: body text 4.5:1 (WCAG AA), the secondary text 3:1.
TEST(V3, TextAndMarksReadOnTheGroundTheyAreDrawnOn) {
  const struct Pair {
    const char* what;
    gfx::Color text, ground;
    double minimum;
  } pairs[] = {
      {"ink on paper: text and plain buttons", V3::ink(), V3::paper(), 7},
      {"ink on the soft paper of rows", V3::ink(), V3::paperSoft(), 7},
      {"ink on the window's desk", V3::ink(), V3::desk(), 7},
      {"inverse on ink: filled buttons and switched-on chips", V3::inverse(), V3::ink(), 7},
      {"black on signal: signal buttons and hovered ink buttons", gfx::Color::black(), V3::signal(), 4.5},
      {"mute on paper: status and hints", V3::mute(), V3::paper(), 3},
      {"mute on the desk", V3::mute(), V3::desk(), 3},
  };
  for (const auto& pair : pairs)
    for (auto appearance : kAppearances) {
      SCOPED_TRACE(std::string(pair.what) + (appearance == Appearance::dark ? ", dark" : ", light"));
      EXPECT_GE(contrastOf(pair.text, pair.ground, appearance), pair.minimum);
    }
}

// Text and lines step down in emphasis: ink stands out more than mute,
// mute more than whisper; a strong line more than a line, which still shows.
TEST(V3, EmphasisStepsDownInBothAppearances) {
  for (auto appearance : kAppearances) {
    SCOPED_TRACE(appearance == Appearance::dark ? "dark" : "light");
    const auto on = [&](const gfx::Color& c) { return contrastOf(c, V3::paper(), appearance); };
    EXPECT_GT(on(V3::ink()), on(V3::mute()));
    EXPECT_GT(on(V3::mute()), on(V3::whisper()));
    EXPECT_GT(on(V3::whisper()), on(V3::lineStrong()));
    EXPECT_GT(on(V3::lineStrong()), on(V3::line()));
    EXPECT_GT(on(V3::line()), 1.05) << "a line must show at all";
  }
}

TEST(V3, ControlsAreLessRoundedThanCards) {
  EXPECT_GT(V3::radiusControl, 0);
  EXPECT_LT(V3::radiusControl, V3::radiusCard);
}

// Fast, base and slow are ordered; each curve runs from the start value to
// the end value without stepping back, and plays once.
TEST(V3, MotionIsOrderedAndEveryCurveRunsFromStartToEnd) {
  const std::pair<const char*, const Animation*> motions[] = {
      {"fast", &V3::Motion::fast()}, {"base", &V3::Motion::base()}, {"slow", &V3::Motion::slow()}};
  EXPECT_GT(V3::Motion::fast().duration, 0);
  EXPECT_LT(V3::Motion::fast().duration, V3::Motion::base().duration);
  EXPECT_LT(V3::Motion::base().duration, V3::Motion::slow().duration);
  for (const auto& [name, motion] : motions) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(motion->curveAt(0), 0, 1e-9);
    EXPECT_NEAR(motion->curveAt(1), 1, 1e-9);
    double previous = 0;
    for (int i = 1; i <= 100; ++i) {
      const double now = motion->curveAt(i / 100.0);
      EXPECT_GE(now, previous - 1e-9) << "at " << i << "%";
      previous = now;
    }
    EXPECT_FALSE(motion->repeatsForever);
  }
}

TEST(V3Font, WeightsRoundTripThroughTheirFontNameSuffixes) {
  using W = V3Font::Weight;
  const std::pair<W, const char*> table[] = {
      {W::ultraLight, "UltraLight"}, {W::regular, "Regular"}, {W::medium, "Medium"}, {W::demiBold, "DemiBold"}};
  for (auto [weight, raw] : table) {
    EXPECT_EQ(V3Font::rawValue(weight), raw);
    EXPECT_EQ(V3Font::weightFromRaw(raw), weight);
  }
  EXPECT_EQ(V3Font::weightFromRaw("Bold"), std::nullopt);
  EXPECT_EQ(V3Font::weightFromRaw("demibold"), std::nullopt);
}

TEST(V3Font, CondensedAsksForTheCondensedFaceOfTheNamedWeight) {
  const gfx::Font f = V3Font::condensed(15, V3Font::Weight::demiBold);
  EXPECT_EQ(f.name, "AvenirNextCondensed-DemiBold");
  EXPECT_EQ(f.size, 15);
  EXPECT_EQ(f.family, "Noto Sans");
  EXPECT_EQ(f.stretch, gfx::FontStretch::condensed);
  EXPECT_EQ(f.weight, gfx::FontWeight::semibold);
  EXPECT_EQ(gfx::numericWeight(V3Font::condensed(10, V3Font::Weight::ultraLight).weight), 200);  // ExtraLight
  EXPECT_EQ(V3Font::condensed(13.8, V3Font::Weight::medium).weight, gfx::FontWeight::medium);
}

TEST(V3Font, MonoIsTheMonospacedSystemFontDefaultingToSemibold) {
  const gfx::Font f = V3Font::mono(11);
  EXPECT_EQ(f.family, "JetBrains Mono");
  EXPECT_EQ(f.size, 11);
  EXPECT_EQ(f.weight, gfx::FontWeight::semibold);
  EXPECT_EQ(V3Font::mono(9, gfx::FontWeight::bold).weight, gfx::FontWeight::bold);
}

}  // namespace
}  // namespace brisel
