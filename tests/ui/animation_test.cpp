#include <gtest/gtest.h>

#include "platform/ui/animation.hpp"

namespace brisel::ui {
namespace {

TEST(Animation, CurvesMatchTheirStandardShapes) {
  // Reference values of the cubic Bézier curves, found by bisection.
  struct Case {
    Animation animation;
    double t, expected;
  } cases[] = {
      {Animation::linear(1), 0.25, 0.25},
      {Animation::easeOut(1), 0.25, 0.37814},
      {Animation::easeOut(1), 0.5, 0.68464},
      {Animation::easeOut(1), 0.75, 0.90654},
      {Animation::easeInOut(1), 0.25, 0.12916},
      {Animation::easeInOut(1), 0.5, 0.5},
      {Animation::easeInOut(1), 0.75, 0.87084},
      {Animation::timing(0.16, 1, 0.3, 1, 1), 0.25, 0.82562},
      {Animation::timing(0.16, 1, 0.3, 1, 1), 0.5, 0.97178},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.animation.curveAt(c.t), c.expected, 1e-4) << int(c.animation.curve) << " at " << c.t;
    EXPECT_EQ(c.animation.curveAt(0), 0);
    EXPECT_EQ(c.animation.curveAt(1), 1);
  }
}

TEST(Animation, FractionOverTimeOnceAndRepeated) {
  const Animation once = Animation::linear(0.9);
  const Animation spin = once.repeatForever(false);
  const Animation swing = once.repeatForever(true);
  struct Case {
    const Animation* animation;
    double elapsed, expected;
    bool finished;
  } cases[] = {
      {&once, -1, 0, false},
      {&once, 0.45, 0.5, false},
      {&once, 0.9, 1, true},
      {&once, 5, 1, true},
      // A repeat without reversing shows the end value at each whole run,
      // then starts over from the start.
      {&spin, 0.9, 1, false},
      {&spin, 1.125, 0.25, false},
      {&spin, 1.8, 1, false},
      {&spin, 9.0 + 0.45, 0.5, false},
      {&swing, 1.125, 0.75, false},
      {&swing, 1.8, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.animation->fractionAt(c.elapsed), c.expected, 1e-9) << c.elapsed;
    EXPECT_EQ(c.animation->isFinished(c.elapsed), c.finished) << c.elapsed;
  }
  EXPECT_EQ(Animation::easeOut(0).fractionAt(0.01), 1);  // a zero duration is at its end at once
}

TEST(AnimatedValue, ANewTargetStartsFromTheValueShown) {
  AnimatedValue v(0);
  EXPECT_FALSE(v.isAnimating(0));
  v.animate(100, Animation::linear(1), 10);
  EXPECT_DOUBLE_EQ(v.valueAt(10), 0);
  EXPECT_DOUBLE_EQ(v.valueAt(10.25), 25);
  EXPECT_TRUE(v.isAnimating(10.25));
  // Turned back a quarter of the way through: from 25 down to 0.
  v.animate(0, Animation::linear(1), 10.25);
  EXPECT_DOUBLE_EQ(v.valueAt(10.25), 25);
  EXPECT_DOUBLE_EQ(v.valueAt(10.75), 12.5);
  EXPECT_DOUBLE_EQ(v.valueAt(11.25), 0);
  EXPECT_FALSE(v.isAnimating(11.25));
  v.animate(7, std::nullopt, 12);  // without an animation the value jumps
  EXPECT_DOUBLE_EQ(v.valueAt(12), 7);
  EXPECT_FALSE(v.isAnimating(12));
}

}  // namespace
}  // namespace brisel::ui
