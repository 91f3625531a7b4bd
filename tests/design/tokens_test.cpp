#include "design/tokens.hpp"

#include <gtest/gtest.h>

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

TEST(V3, ColourTokensMatchTheirTable) {
  struct Row {
    const char* name;
    const gfx::Color& (*token)();
    std::uint32_t light;
    double lightAlpha;
    std::uint32_t dark;
    double darkAlpha;
  };
  const Row rows[] = {
      {"desk", V3::desk, 0xECECE8, 1, 0x060607, 1},
      {"paper", V3::paper, 0xFEFEFE, 1, 0x111113, 1},
      {"paperSoft", V3::paperSoft, 0xF6F6F3, 1, 0x19191C, 1},
      {"ink", V3::ink, 0x0A0A0B, 1, 0xF3F3F0, 1},
      {"mute", V3::mute, 0x0A0A0B, 0.48, 0xF3F3F0, 0.52},
      {"whisper", V3::whisper, 0x0A0A0B, 0.28, 0xF3F3F0, 0.3},
      {"line", V3::line, 0x0A0A0B, 0.11, 0xF3F3F0, 0.1},
      {"lineStrong", V3::lineStrong, 0x0A0A0B, 0.23, 0xF3F3F0, 0.22},
      {"inverse", V3::inverse, 0xFEFEFE, 1, 0x0A0A0B, 1},
      {"signal", V3::signal, 0xF2C500, 1, 0xF5CC1A, 1},
      {"signalWash", V3::signalWash, 0xFFFBE6, 1, 0x2A2508, 1},
      {"done", V3::done, 0xD94B3D, 1, 0xEE6A5C, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(row.token().isDynamic());
    EXPECT_EQ(row.token().resolved(Appearance::light), rgb(row.light, row.lightAlpha));
    EXPECT_EQ(row.token().resolved(Appearance::dark), rgb(row.dark, row.darkAlpha));
    EXPECT_EQ(&row.token(), &row.token()) << "built once and shared";
  }
  const RGBA night{0.035, 0.035, 0.04, 1};
  EXPECT_EQ(V3::night().resolved(Appearance::light), night);
  EXPECT_EQ(V3::night().resolved(Appearance::dark), night);
}

TEST(V3, MetricsAndMotion) {
  EXPECT_EQ(V3::radiusCard, 7);
  EXPECT_EQ(V3::radiusControl, 2);
  EXPECT_EQ(V3::Motion::fast().curve, Animation::Curve::easeOut);
  EXPECT_EQ(V3::Motion::fast().duration, 0.12);
  EXPECT_EQ(V3::Motion::base().curve, Animation::Curve::easeOut);
  EXPECT_EQ(V3::Motion::base().duration, 0.2);
  const Animation& slow = V3::Motion::slow();
  EXPECT_EQ(slow.curve, Animation::Curve::timingCurve);
  EXPECT_EQ(slow.duration, 0.4);
  EXPECT_EQ((std::array{slow.c1x, slow.c1y, slow.c2x, slow.c2y}), (std::array{0.16, 1.0, 0.3, 1.0}));
  EXPECT_FALSE(slow.repeatsForever);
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
