// The frost crystal path, built once per canvas size: 28 recursive arms
// growing in from the corners. Shared by every renderer in the process.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/geometry.hpp"
#include "platform/graphics/path.hpp"

namespace brisel::FrostCache {

// The crystal path for a canvas of `size`: the cached one when the last
// request had exactly this size, else a fresh one that replaces it.
std::shared_ptr<const gfx::Path> path(gfx::Size size);

// Adds one segment from `from` along `angle` (radians, y down) and, while
// depth remains, two side branches from its middle and a continuation from
// its end.
void grow(gfx::Path& path, gfx::Point from, double angle, double length, int depth, std::int64_t seed);

}  // namespace brisel::FrostCache
