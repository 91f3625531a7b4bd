#include "scene/widget_sky.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/foundation/clock.hpp"
#include "platform/graphics/recording.hpp"
#include "platform/graphics/render.hpp"
#include "scene/scene_renderer.hpp"
#include "support/clock_pin.hpp"
#include "support/process.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using K = WeatherKind;

TEST(WidgetSky, ScaleFactor) {
  EXPECT_EQ(WidgetSky::scaleFactor(329), 0.42);
  EXPECT_DOUBLE_EQ(WidgetSky::scaleFactor(364), 364.0 / 820);
  EXPECT_EQ(WidgetSky::scaleFactor(820), 1);
  EXPECT_EQ(WidgetSky::scaleFactor(2000), 1);
}

TEST(WidgetSky, DrawsTheScaledFrameAtItsFixedTimeUnderTheVeil) {
  const gfx::Size size{329, 170};
  gfx::Recording first, sky;
  const SceneConfig config = SceneConfig::make(K::snow, true);
  // The first frame paints the still layers; pictures of them serve the next.
  WidgetSky::drawScene(first.context, size, config, WidgetSky::frameTime, true);
  EXPECT_EQ(first.operations().back().kind, gfx::DrawOperation::Kind::fill);
  WidgetSky::drawScene(sky.context, size, config, WidgetSky::frameTime, true);

  gfx::Recording scene;
  scene.context.scaleBy(0.42, 0.42);
  SceneRenderer{SceneConfig::make(K::snow, true), 14.2, {329 / 0.42, 170 / 0.42}, {0, 0}}.drawForScreen(scene.context);

  const auto& ops = sky.operations();
  ASSERT_EQ(ops.size(), scene.operations().size() + 1);
  for (std::size_t i = 0; i + 1 < ops.size(); ++i) {
    EXPECT_EQ(ops[i].state.transform, scene.operations()[i].state.transform);
    EXPECT_EQ(ops[i].path, scene.operations()[i].path);
    EXPECT_EQ(ops[i].rect, scene.operations()[i].rect);
    ASSERT_TRUE(ops[i].state.clip);  // kept inside the view
  }
  // The sky's picture covers the scene, at two pixels a point of the view.
  EXPECT_EQ(ops.front().kind, gfx::DrawOperation::Kind::image);
  EXPECT_EQ(ops.front().image.pixelWidth(), 658);
  EXPECT_EQ(ops.front().image.pixelHeight(), 340);

  // The veil: a picture of the whole view, dark at the top-leading corner,
  // nearly clear across the middle, dark again at the bottom-trailing one.
  const auto& veil = ops.back();
  ASSERT_EQ(veil.kind, gfx::DrawOperation::Kind::image);
  EXPECT_EQ(veil.state.transform, gfx::AffineTransform{});
  EXPECT_EQ(veil.rect, (gfx::Rect{0, 0, 329, 170}));
  ASSERT_EQ(veil.image.pixelWidth(), 658);
  ASSERT_EQ(veil.image.pixelHeight(), 340);
  const auto bytes = veil.image.rgbaBytes();
  auto alpha = [&](int x, int y) { return bytes[(static_cast<std::size_t>(y) * 658 + x) * 4 + 3]; };
  EXPECT_NEAR(alpha(0, 0), 0.42 * 255, 2);
  EXPECT_NEAR(alpha(329, 170), 0.05 * 255, 2);
  EXPECT_NEAR(alpha(657, 339), 0.35 * 255, 2);
  EXPECT_EQ(alpha(657, 0), alpha(329, 170));  // bands run along the other diagonal
  EXPECT_EQ(bytes[0], 0);                     // black
}

TEST(WidgetSky, AFrameThatComesBackIsOnePictureOfTheSameFrame) {
  // A size no other test draws, so the first frame is painted layer by layer.
  const gfx::Size size{171, 93};
  auto frame = [&] {
    return gfx::renderImage(size, 2,
                            [&](gfx::GraphicsContext& ctx, gfx::Size s) {
                              WidgetSky{K::rain, false}.draw(ctx, s);
                            })
        .rgbaBytes();
  };
  const auto painted = frame();
  frame();  // the second time the picture is made
  gfx::Recording kept;
  WidgetSky{K::rain, false}.draw(kept.context, size);
  ASSERT_EQ(kept.operations().size(), 1u);
  EXPECT_EQ(kept.operations().front().kind, gfx::DrawOperation::Kind::image);
  const auto composited = frame();
  ASSERT_EQ(composited.size(), painted.size());
  int worst = 0;
  for (std::size_t i = 0; i < painted.size(); ++i) worst = std::max(worst, std::abs(painted[i] - composited[i]));
  EXPECT_LE(worst, 1);
}

TEST(WidgetSky, ANightFrameKeptFromOneDayIsNotShownTheNextFortnight) {
  // A size no other test draws; the clear night shows the moon.
  const gfx::Size size{173, 91};
  auto frame = [&] {
    return gfx::renderImage(size, 2,
                            [&](gfx::GraphicsContext& ctx, gfx::Size s) {
                              WidgetSky{K::clear, false}.draw(ctx, s);
                            })
        .rgbaBytes();
  };
  const double newMoon = 947182440.0;
  brisel::testing::ClockPin pin(platform::Date::since1970(newMoon + 86400 * 2));
  frame();
  frame();  // the second time the picture is made
  const auto kept = frame();
  pin.moveTo(platform::Date::since1970(newMoon + 86400 * 16));
  const auto later = frame();
  EXPECT_NE(later, kept);
}

TEST(WidgetSky, NothingForAnEmptyView) {
  gfx::Recording rec;
  WidgetSky{K::rain, true}.draw(rec.context, {0, 100});
  EXPECT_TRUE(rec.operations().empty());
}

TEST(WidgetSky, DayAndNightDiffer) {
  brisel::testing::ClockPin pin(platform::Date::since1970(1700000000));
  const gfx::Size size{170, 170};
  for (auto kind : WeatherKind::allCases()) {
    const auto day = gfx::renderImage(size, 1, [&](gfx::GraphicsContext& ctx, gfx::Size s) {
      WidgetSky{kind, true}.draw(ctx, s);
    });
    const auto night = gfx::renderImage(size, 1, [&](gfx::GraphicsContext& ctx, gfx::Size s) {
      WidgetSky{kind, false}.draw(ctx, s);
    });
    EXPECT_NE(day.rgbaBytes(), night.rgbaBytes()) << kind.rawValue();
  }
}

TEST(WidgetSky, FillsTheViewOpaquely) {
  const auto image = gfx::renderImage({364, 170}, 2, [](gfx::GraphicsContext& ctx, gfx::Size s) {
    WidgetSky{K::clear, true}.draw(ctx, s);
  });
  const auto bytes = image.rgbaBytes();
  for (std::size_t i = 3; i < bytes.size(); i += 4) ASSERT_EQ(bytes[i], 255) << "pixel " << i / 4;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// `brisel sky` with `args`; its exit status.
int sky(const std::vector<std::string>& args) {
  std::vector<std::string> all{"sky"};
  all.insert(all.end(), args.begin(), args.end());
  return brisel::testing::runProcess(BRISEL_BINARY, all).status;
}

TEST(SkyCommand, SameFrameInTwoProcessesIsBitIdentical) {
  brisel::testing::TempDir dir;
  for (const char* kind : {"thunderstorm"}) {  // clouds, rain, splashes, a bolt and a flash at this time
    const auto a = dir.path() / (std::string(kind) + "-a.png"), b = dir.path() / (std::string(kind) + "-b.png");
    for (const auto& out : {a, b})
      ASSERT_EQ(sky({"--kind", kind, "--size", "300x200", "--time", "12.95", "--out", out.string()}), 0);
    const std::string first = readAll(a);
    EXPECT_GT(first.size(), 1000u);
    EXPECT_EQ(first, readAll(b)) << kind;
  }
}

TEST(SkyCommand, WritesSheetsAndRejectsBadInput) {
  brisel::testing::TempDir dir;
  const std::string out = (dir.path() / "x.png").string();
  EXPECT_EQ(sky({"--kind", "rain", "--night", "--size", "200x120", "--scale", "1", "--bare", "--out", out}), 0);
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_NE(sky({"--kind", "sunny", "--out", out}), 0);
  EXPECT_NE(sky({"--kind", "rain", "--size", "0x10", "--out", out}), 0);
  EXPECT_NE(sky({"--kind", "rain", "--size", "10by10", "--out", out}), 0);
  EXPECT_NE(sky({"--kind", "rain", "--size", "10x10x", "--out", out}), 0);
  EXPECT_NE(sky({"--kind", "rain", "--scale", "0", "--out", out}), 0);
  EXPECT_NE(sky({"--kind", "rain", "--time", "nan", "--out", out}), 0);
  EXPECT_NE(sky({"--kind", "rain"}), 0);
  EXPECT_NE(sky({"--kind", "rain", "--out", "/nonexistent-folder/x.png"}), 0);
  // Sizes a picture may not have are refused before any drawing, as is a
  // file in a folder that is not one; neither leaves a file behind.
  const std::string big = (dir.path() / "big.png").string();
  EXPECT_EQ(sky({"--kind", "rain", "--size", "8000x8000", "--scale", "2", "--out", big}), 2);
  EXPECT_EQ(sky({"--sheet", big, "--scale", "8"}), 2);
  EXPECT_FALSE(std::filesystem::exists(big));
  EXPECT_EQ(sky({"--kind", "rain", "--out", out + "/y.png"}), 1);
  EXPECT_NE(sky({"--sheet", out, "--kind", "rain"}), 0);
}

}  // namespace
}  // namespace brisel
