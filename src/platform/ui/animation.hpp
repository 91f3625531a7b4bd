// Animations as data, evaluated at a given moment: a timing curve, a
// duration and a repeat rule, and a value that moves between two numbers
// under one. Moments are seconds on the host's clock, so any instant of an
// animation can be rendered again exactly.
#pragma once

#include <optional>

namespace brisel::ui {

struct Animation {
  enum class Curve { easeOut, easeInOut, linear, timingCurve };
  Curve curve = Curve::easeOut;
  double duration = 0;  // seconds
  // Control points of a cubic Bézier timing curve (Curve::timingCurve only).
  double c1x = 0, c1y = 0, c2x = 1, c2y = 1;
  bool repeatsForever = false;
  // A repeat runs backwards every other time (only with repeatsForever).
  bool autoreverses = false;
  bool operator==(const Animation&) const = default;

  static Animation linear(double duration) { return {Curve::linear, duration}; }
  static Animation easeOut(double duration) { return {Curve::easeOut, duration}; }
  static Animation easeInOut(double duration) { return {Curve::easeInOut, duration}; }
  static Animation timing(double c1x, double c1y, double c2x, double c2y, double duration) {
    return {Curve::timingCurve, duration, c1x, c1y, c2x, c2y};
  }
  // The same animation started over and over, each run `autoreverses` or not.
  Animation repeatForever(bool reverses) const {
    Animation a = *this;
    a.repeatsForever = true;
    a.autoreverses = reverses;
    return a;
  }

  // The curve at `t` (0 to 1 of the duration): 0 at the start, 1 at the end.
  double curveAt(double t) const;
  // How far from the start value towards the end value the animation is
  // `elapsed` seconds after it started. A forever repeat that does not
  // reverse is at its end value at every whole number of runs, then jumps
  // back to its start; before the start it is 0.
  double fractionAt(double elapsed) const;
  bool isFinished(double elapsed) const { return !repeatsForever && elapsed >= duration; }
};

// A number that either rests or moves under an animation from where it was
// to a target. A new target taken mid-way starts from the value shown at
// that moment, so a change never jumps.
class AnimatedValue {
 public:
  AnimatedValue() : AnimatedValue(0) {}
  explicit AnimatedValue(double value) : from_(value), to_(value) {}

  double valueAt(double now) const;
  // The value moves to `target` from `now` on, under `animation` (or at once).
  void animate(double target, const std::optional<Animation>& animation, double now);
  void set(double value) { animate(value, std::nullopt, 0); }
  double target() const { return to_; }
  bool isAnimating(double now) const { return animation_ && !animation_->isFinished(now - start_); }

 private:
  double from_, to_;
  double start_ = 0;
  std::optional<Animation> animation_;
};

}  // namespace brisel::ui
