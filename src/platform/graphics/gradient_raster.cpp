/*
 * Precomputes a gradient's colours into a fixed table of premultiplied entries, then fills a pixel
 * box by turning each pixel's position into a table lookup. Both rasterize overloads map pixel
 * centres to user space, derive a parameter t and pass it to GradientTable::at, whose clamping
 * provides the padding beyond the ends. The caller keeps the table alive during the call and
 * passes a box that already lies inside the buffer, since no bounds are checked here.
 */
#include "platform/graphics/gradient_raster.hpp"

#include <algorithm>
#include <cmath>

namespace brisel::gfx {

namespace {
std::uint32_t premultiplied(double r, double g, double b, double a) {
  // Alpha is clamped first because it scales the other channels. Adding 0.5 before truncating
  // rounds to nearest: an alpha of 0.5 gives 127.5 + 0.5, stored as 128.
  a = std::clamp(a, 0.0, 1.0);
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  return byte(a) << 24 | byte(r * a) << 16 | byte(g * a) << 8 | byte(b * a);
}
}  // namespace

GradientTable::GradientTable(const std::vector<RGBA>& colors, const std::vector<double>& locations, double opacity) {
  // A colour without a location, or the reverse, is ignored.
  const std::size_t n = std::min(colors.size(), locations.size());
  for (int i = 0; i < size; ++i) {
    // Dividing by size - 1 puts the first entry exactly at 0 and the last exactly at 1.
    const double t = static_cast<double>(i) / (size - 1);
    if (n == 0) {
      entries_[i] = 0;
      continue;
    }
    // Colours blend unpremultiplied, as Cairo's own gradients do.
    std::size_t k = 0;
    while (k < n && locations[k] <= t) ++k;
    // Here k counts the stops at or before t. With stops at 0, 0.5 and 1, t = 0.25 gives k = 1 and
    // f = 0.5. Two stops at one location make a hard edge, because the loop steps past both.
    RGBA c;
    if (k == 0) {
      c = colors[0];
    } else if (k == n) {
      c = colors[n - 1];
    } else {
      const RGBA& a = colors[k - 1];
      const RGBA& b = colors[k];
      const double span = locations[k] - locations[k - 1];
      const double f = span > 0 ? (t - locations[k - 1]) / span : 1;
      c = {a.red + f * (b.red - a.red), a.green + f * (b.green - a.green), a.blue + f * (b.blue - a.blue),
           a.alpha + f * (b.alpha - a.alpha)};
    }
    entries_[i] = premultiplied(c.red, c.green, c.blue, c.alpha * opacity);
  }
}

std::uint32_t GradientTable::at(float t) const {
  // Comparisons written so that not-a-number lands on the first entry.
  const float index = t * (size - 1) + 0.5f;
  // Both ends are handled before the cast, since converting an out-of-range float to int is
  // undefined. Truncation after the added 0.5 picks the nearest entry.
  if (!(index >= 1)) return entries_[0];
  if (index >= size - 1) return entries_[size - 1];
  return entries_[static_cast<int>(index)];
}

void rasterize(std::uint8_t* data, int stride, int x0, int y0, int x1, int y1, const PixelToUser& map,
               const ConcentricGradient& g, GradientWrite mode) {
  const float span = static_cast<float>(g.r1 - g.r0);
  // Equal radii would make the division below infinite, so nothing is drawn.
  if (!(span != 0) || !std::isfinite(span)) return;
  const float inverseSpan = 1.0f / span, r0 = static_cast<float>(g.r0), r1 = static_cast<float>(g.r1);
  const GradientTable& table = *g.table;
  for (int y = y0; y < y1; ++y) {
    // The row offset is computed as ptrdiff_t so that a large buffer cannot overflow int.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    const double py = y + 0.5;
    // Offsets from the centre, advanced one pixel at a time along the row.
    float u = static_cast<float>(map.xx * (x0 + 0.5) + map.xy * py + map.x0 - g.cx);
    float v = static_cast<float>(map.yx * (x0 + 0.5) + map.yy * py + map.y0 - g.cy);
    const float du = static_cast<float>(map.xx), dv = static_cast<float>(map.yx);
    for (int x = x0; x < x1; ++x, u += du, v += dv) {
      const float d = std::sqrt(u * u + v * v);
      if (mode == GradientWrite::replace) {
        row[x] = table.at((d - r0) * inverseSpan);
        continue;
      }
      // Compositing covers only r0 <= d < r1, so the inside of the start circle is left untouched
      // too.
      if (d >= r1 || d < r0) continue;
      const std::uint32_t src = table.at((d - r0) * inverseSpan);
      const std::uint32_t keep = 255 - (src >> 24);
      if (keep == 255) continue;
      // Premultiplied source over destination, two channels per multiply,
      // each product divided by 255 with rounding. The sum cannot carry:
      // a premultiplied channel never exceeds its alpha.
      const std::uint32_t dst = row[x];
      // Each 16-bit lane has room for 255 * 255 + 128 = 65153. For a channel of 200 and keep =
      // 127: 25400 + 128 = 25528, plus 25528 >> 8 = 99 makes 25627, and >> 8 gives 100.
      std::uint32_t rb = (dst & 0x00FF00FFu) * keep + 0x00800080u;
      rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
      std::uint32_t ag = ((dst >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
      // No final shift here: alpha and green belong in the high byte of their lanes.
      ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
      row[x] = src + (rb | ag);
    }
  }
}

void rasterize(std::uint8_t* data, int stride, int x0, int y0, int x1, int y1, const PixelToUser& map,
               const LinearGradient& g) {
  const double ax = g.x1 - g.x0, ay = g.y1 - g.y0, length2 = ax * ax + ay * ay;
  // A start and end at the same point give no direction, so the pixels stay as they were.
  if (!(length2 > 0) || !std::isfinite(length2)) return;
  // t = ((p − start) · axis) / |axis|², affine in the pixel position.
  const double kx = ax / length2, ky = ay / length2;
  const double dtx = map.xx * kx + map.yx * ky;  // per pixel to the right
  const double dty = map.xy * kx + map.yy * ky;  // per row down
  const double t0 = (map.x0 - g.x0) * kx + (map.y0 - g.y0) * ky;
  const GradientTable& table = *g.table;
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    // Each pixel's t is computed from this start rather than summed, so rounding errors do not
    // build up along the row.
    const double start = t0 + dtx * (x0 + 0.5) + dty * (y + 0.5);
    // When t does not change along a row, one lookup serves the whole row.
    if (dtx == 0) {
      std::fill(row + x0, row + x1, table.at(static_cast<float>(start)));
      continue;
    }
    for (int x = x0; x < x1; ++x) row[x] = table.at(static_cast<float>(start + dtx * (x - x0)));
  }
}

}  // namespace brisel::gfx
