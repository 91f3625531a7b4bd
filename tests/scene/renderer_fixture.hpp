// What the sky renderer's tests share: a recording of the operations a
// frame draws, configurations with only the layers under test, and a clock
// pinned so the moon's phase stays put.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/graphics/recording.hpp"
#include "scene/scene_renderer.hpp"
#include "support/clock_pin.hpp"

namespace brisel::renderer_test {

using Kind = gfx::DrawOperation::Kind;
using Ops = std::vector<gfx::DrawOperation>;
using K = WeatherKind;

// A configuration with nothing but what `set` switches on: no sky colours,
// so every recorded operation belongs to the layers under test.
inline SceneConfig only(const std::function<void(SceneConfig&)>& set, bool isDay = true) {
  SceneConfig c{K::clear, isDay};
  set(c);
  return c;
}

inline Ops record(const SceneConfig& c, double t = 14.2, gfx::Size size = {1200, 800}, gfx::Size px = {0, 0}) {
  gfx::Recording rec;
  SceneRenderer{c, t, size, px}.draw(rec.context);
  return rec.operations();
}

inline std::size_t count(const Ops& ops, Kind kind) {
  return static_cast<std::size_t>(
      std::count_if(ops.begin(), ops.end(), [kind](const auto& op) { return op.kind == kind; }));
}

inline std::size_t countElements(const gfx::Path& path, gfx::Path::Element::Type type) {
  return static_cast<std::size_t>(
      std::count_if(path.elements().begin(), path.elements().end(), [type](const auto& e) { return e.type == type; }));
}

inline bool sameOperation(const gfx::DrawOperation& a, const gfx::DrawOperation& b) {
  return a.kind == b.kind && a.path == b.path && a.shading == b.shading && a.style == b.style &&
         a.image.sameObject(b.image) && a.rect == b.rect && a.state.opacity == b.state.opacity &&
         a.state.blendMode == b.state.blendMode && a.state.transform == b.state.transform;
}

class Renderer : public ::testing::Test {
 protected:
  // The moon follows the calendar; pin it so frames can be compared.
  testing::ClockPin pin_{platform::Date::since1970(947182440 + 7.4 * 86400)};
};

}  // namespace brisel::renderer_test
