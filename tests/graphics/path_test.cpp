#include "platform/graphics/path.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "platform/graphics/render.hpp"
#include "support/pixels.hpp"

namespace brisel::gfx {
namespace {

using brisel::testing::pixelAt;
constexpr double pi = std::numbers::pi;

int alphaAt(const Path& path, Size size, Point p) {
  const Image image = renderImage(size, 1, [&](GraphicsContext& ctx, Size) { ctx.fill(path, RGBA{1, 1, 1, 1}); });
  return pixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y))[3];
}

TEST(PathArcs, RunInTheirDirectionAndNeverBackwards) {
  // Half discs round (10, 10): which half is filled tells the direction.
  struct Case {
    double start, end;
    ArcDirection direction;
    bool lowerHalf;
  } cases[] = {
      {0, pi, ArcDirection::clockwise, true},          // through +y, downwards on screen
      {0, pi, ArcDirection::counterclockwise, false},  // through −y
      {pi, 0, ArcDirection::clockwise, false},         // gains a turn: π to 2π
      {pi, 0, ArcDirection::counterclockwise, true},
  };
  for (const auto& c : cases) {
    Path half;
    half.addArc({10, 10}, 8, c.start, c.end, c.direction);
    half.closeSubpath();
    SCOPED_TRACE(::testing::Message() << c.start << " to " << c.end);
    EXPECT_EQ(alphaAt(half, {20, 20}, {10, 14}), c.lowerHalf ? 255 : 0);
    EXPECT_EQ(alphaAt(half, {20, 20}, {10, 5}), c.lowerHalf ? 0 : 255);
  }
}

TEST(PathArcs, StartASubpathOrJoinTheCurrentPoint) {
  Path alone;
  alone.addArc({0, 0}, 2, 0, pi / 2);
  EXPECT_EQ(alone.subpathCount(), 1u);
  ASSERT_EQ(alone.elements().front().type, Path::Element::Type::move);
  EXPECT_EQ(alone.elements().front().a, (Point{2, 0}));

  // A wedge: a line out from the centre, the arc, and back; the arc ends
  // where the next line starts.
  Path wedge;
  wedge.move({10, 10});
  wedge.addArc({10, 10}, 9, 0, pi / 2);
  wedge.addLine({10, 10});
  wedge.closeSubpath();
  EXPECT_EQ(wedge.subpathCount(), 1u);
  EXPECT_EQ(alphaAt(wedge, {20, 20}, {14, 14}), 255);  // inside the quarter below and right
  EXPECT_EQ(alphaAt(wedge, {20, 20}, {5, 14}), 0);
}

TEST(RoundedRect, ContinuousCornersEaseInAndShrinkToFit) {
  // A corner leaves the edge about 1.53 × its size from the corner point.
  const Path card = Path::roundedRect({0, 0, 100, 60}, {10, 10});
  ASSERT_EQ(card.elements().front().type, Path::Element::Type::move);
  EXPECT_NEAR(card.elements().front().a.x, 15.2866, 1e-3);
  EXPECT_EQ(card.subpathCount(), 1u);
  EXPECT_EQ(alphaAt(card, {100, 60}, {0, 0}), 0);
  EXPECT_EQ(alphaAt(card, {100, 60}, {4, 4}), 255);
  EXPECT_EQ(alphaAt(card, {100, 60}, {99, 59}), 0);

  // Too large for a narrow side: the corners meet in the middle of it.
  const Path pill = Path::roundedRect({0, 0, 10, 40}, {20, 20});
  EXPECT_NEAR(pill.elements().front().a.x, 5, 1e-9);
  // No corner size, or a negative one: a plain rectangle.
  EXPECT_EQ(Path::roundedRect({1, 2, 3, 4}, {0, 0}), Path::rect({1, 2, 3, 4}));
  EXPECT_EQ(Path::roundedRect({1, 2, 3, 4}, {-2, 5}), Path::rect({1, 2, 3, 4}));
  // A rectangle given with negative sides is the same rectangle.
  EXPECT_EQ(Path::roundedRect({10, 10, -10, -10}, {2, 2}), Path::roundedRect({0, 0, 10, 10}, {2, 2}));
}

}  // namespace
}  // namespace brisel::gfx
