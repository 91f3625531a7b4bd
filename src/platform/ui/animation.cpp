#include "platform/ui/animation.hpp"

#include <algorithm>
#include <cmath>

namespace brisel::ui {
namespace {

// The cubic Bézier timing curve through (0,0), (x1,y1), (x2,y2), (1,1): y for
// a given x, found by Newton's method with bisection as the fallback.
double bezier(double x1, double y1, double x2, double y2, double x) {
  auto at = [](double a1, double a2, double s) {
    double u = 1 - s;
    return 3 * u * u * s * a1 + 3 * u * s * s * a2 + s * s * s;
  };
  auto slope = [](double a1, double a2, double s) {
    double u = 1 - s;
    return 3 * u * u * a1 + 6 * u * s * (a2 - a1) + 3 * s * s * (1 - a2);
  };
  double s = x;
  for (int i = 0; i < 8; ++i) {
    double err = at(x1, x2, s) - x;
    if (std::abs(err) < 1e-9) return at(y1, y2, s);
    double d = slope(x1, x2, s);
    if (std::abs(d) < 1e-7) break;
    s -= err / d;
  }
  double lo = 0, hi = 1;
  s = x;
  for (int i = 0; i < 60 && hi - lo > 1e-12; ++i) {
    if (at(x1, x2, s) < x)
      lo = s;
    else
      hi = s;
    s = (lo + hi) / 2;
  }
  return at(y1, y2, s);
}

}  // namespace

double Animation::curveAt(double t) const {
  t = std::clamp(t, 0.0, 1.0);
  if (t <= 0 || t >= 1) return t;
  switch (curve) {
    case Curve::linear: return t;
    // The platform's standard curves: ease-out (0, 0, 0.58, 1) and
    // ease-in-out (0.42, 0, 0.58, 1).
    case Curve::easeOut: return bezier(0, 0, 0.58, 1, t);
    case Curve::easeInOut: return bezier(0.42, 0, 0.58, 1, t);
    case Curve::timingCurve: return bezier(c1x, c1y, c2x, c2y, t);
  }
  return t;
}

double Animation::fractionAt(double elapsed) const {
  if (!(elapsed > 0)) return 0;
  if (!(duration > 0)) return 1;
  double runs = elapsed / duration;
  if (!repeatsForever) return curveAt(runs);
  // Run k covers (k, k + 1]: a whole number of runs shows the end value.
  double whole = std::ceil(runs) - 1;
  double t = runs - whole;
  bool backwards = autoreverses && std::fmod(whole, 2) == 1;
  return curveAt(backwards ? 1 - t : t);
}

double AnimatedValue::valueAt(double now) const {
  if (!animation_) return to_;
  return from_ + (to_ - from_) * animation_->fractionAt(now - start_);
}

void AnimatedValue::animate(double target, const std::optional<Animation>& animation, double now) {
  from_ = animation ? valueAt(now) : target;
  to_ = target;
  start_ = now;
  animation_ = animation;
}

}  // namespace brisel::ui
