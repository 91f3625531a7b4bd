#include "scene/frost_cache.hpp"

#include <cmath>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>

#include "scene/random.hpp"

namespace brisel::FrostCache {

namespace {
struct Entry {
  gfx::Size size;
  std::shared_ptr<const gfx::Path> path;
};

// Widgets are rendered from several threads in our host; the lock keeps the
// single entry consistent.
std::mutex cacheLock;
std::optional<Entry> cache;

std::shared_ptr<const gfx::Path> build(gfx::Size size) {
  constexpr double pi = std::numbers::pi;
  const double w = size.width, h = size.height;
  const gfx::Point corners[] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  const double bases[] = {pi / 4, 3 * pi / 4, -pi / 4, -3 * pi / 4};
  const double offsets[] = {-0.72, -0.48, -0.24, 0, 0.24, 0.48, 0.72};
  auto path = std::make_shared<gfx::Path>();
  path->reserve(28 * 40 * 2);
  for (int q = 0; q < 4; ++q) {
    for (int k = 0; k < 7; ++k) {
      const std::int64_t j = 7 * q + k + 1;
      const double angle = bases[q] + offsets[k] + 0.2 * (rnd(j, 161) - 0.5);
      const double length = 40 + 55 * rnd(j, 162);
      grow(*path, corners[q], angle, length, 3, 17 * j);
    }
  }
  return path;
}
}  // namespace

std::shared_ptr<const gfx::Path> path(gfx::Size size) {
  std::lock_guard guard(cacheLock);
  if (cache && cache->size == size) return cache->path;
  cache = Entry{size, build(size)};
  return cache->path;
}

void grow(gfx::Path& path, gfx::Point from, double angle, double length, int depth, std::int64_t seed) {
  const gfx::Point end{from.x + length * std::cos(angle), from.y + length * std::sin(angle)};
  path.move(from);
  path.addLine(end);
  if (depth <= 0) return;
  const gfx::Point mid{(from.x + end.x) / 2, (from.y + end.y) / 2};
  grow(path, mid, angle + 1.05, 0.4 * length, depth - 1, 3 * seed + 1);
  grow(path, mid, angle - 1.05, 0.4 * length, depth - 1, 3 * seed + 2);
  grow(path, end, angle + 0.25 * (rnd(seed, 3) - 0.5), 0.55 * length, depth - 1, 3 * seed + 3);
}

}  // namespace brisel::FrostCache
