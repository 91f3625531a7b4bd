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

TEST(PathBounds, HoldEveryPointCurveControlAndArcCircle) {
  EXPECT_EQ(Path().bounds(), (Rect{}));
  Path p;
  p.move({4, 5});
  p.addCurve({10, 5}, {6, -3}, {8, 9});
  p.addArc({20, 20}, 3, 0, 0.1);
  EXPECT_EQ(p.bounds(), (Rect{4, -3, 19, 26}));
  EXPECT_EQ(Path::ellipse({10, 20, -4, 6}).bounds(), (Rect{6, 20, 4, 6}));
}

TEST(PathContains, OnlyWhatARectangleOrARoundedRectangleSurelyCovers) {
  const Path card = Path::roundedRect({0, 0, 100, 60}, {10, 10});
  Path two = Path::rect({0, 0, 10, 10});
  two.addRect({20, 0, 10, 10});
  Path afterAMove;
  afterAMove.move({0, 0});
  afterAMove.addRoundedRect({0, 0, 100, 60}, {10, 10});
  Path grown = card;
  grown.addLine({200, 200});
  struct Case {
    const char* what;
    Path path;
    Rect r;
    bool contained;
  } cases[] = {
      {"inside a rectangle", Path::rect({0, 0, 10, 10}), {1, 1, 8, 8}, true},
      {"its whole area", Path::rect({0, 0, 10, 10}), {0, 0, 10, 10}, true},
      {"over its edge", Path::rect({0, 0, 10, 10}), {5, 5, 6, 2}, false},
      {"the middle of a card", card, {20, 5, 60, 50}, true},
      {"along an edge between the corners", card, {16, 0, 68, 2}, true},
      {"into a corner's square, clear of its curve", card, {8, 8, 20, 20}, true},
      {"over a corner's curve", card, {1, 1, 10, 10}, false},
      {"beyond the card", card, {90, 50, 20, 20}, false},
      {"an ellipse", Path::ellipse({0, 0, 10, 10}), {4, 4, 2, 2}, false},
      {"two rectangles", two, {1, 1, 2, 2}, false},
      {"a card after another subpath", afterAMove, {20, 5, 60, 50}, false},
      {"a card with more drawn after it", grown, {20, 5, 60, 50}, false},
      {"an empty box at a point inside", card, {50, 30, 0, 0}, true},
      {"a box of no finite size", card, {50, 30, NAN, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path.contains(c.r), c.contained) << c.what;
}

TEST(PathContains, NeverClaimsAPixelTheFillDoesNotCoverWhole) {
  // Every pixel the answer vouches for is fully covered by Cairo's own
  // fill, corners and shrunken corners included.
  for (const auto& [rect, corner] :
       {std::pair{Rect{0.5, 0.25, 80, 50}, Size{12, 12}}, std::pair{Rect{0, 0, 40, 24}, Size{30, 8}}}) {
    const Path card = Path::roundedRect(rect, corner);
    const int w = int(std::ceil(rect.maxX())), h = int(std::ceil(rect.maxY()));
    const Image image = renderImage({double(w), double(h)}, 4, [&](GraphicsContext& ctx, Size) {
      ctx.fill(card, RGBA{1, 1, 1, 1});
    });
    const auto bytes = image.rgbaBytes();
    int vouched = 0;
    for (int y = 0; y < 4 * h; ++y) {
      for (int x = 0; x < 4 * w; ++x) {
        if (!card.contains({x / 4.0, y / 4.0, 0.25, 0.25})) continue;
        ++vouched;
        ASSERT_EQ(bytes[(std::size_t(y) * std::size_t(image.pixelWidth()) + std::size_t(x)) * 4 + 3], 255)
            << "pixel " << x << ", " << y;
      }
    }
    // And it vouches for most of the card: all but its corners.
    EXPECT_GT(vouched, 0.9 * 16 * rect.width * rect.height - 16 * 4 * 1.53 * 1.53 * corner.width * corner.height);
  }
}

}  // namespace
}  // namespace brisel::gfx
