#include "scene/raster/sprite_scaler.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics/path.hpp"
#include "platform/graphics/pixel_access.hpp"
#include "scene/raster/bilinear_rows.hpp"
#include "scene/raster/simd.hpp"

namespace brisel::raster {

namespace {

std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return q * b < a ? q + 1 : q;  // b > 0
}

// Where Pixman samples a sprite along one axis: the source position of layer
// pixel i in 16.16 fixed point, half a pixel back from the centre it maps
// to, stepping by the inverse scale rounded to that precision. Cairo fixes
// the rounded transform to the exact one at `center`, the middle of what it
// composites, so the steps' rounding grows away from there alike.
struct SampleAxis {
  std::int64_t start, unit;

  std::int64_t at(std::int64_t i) const { return start + i * unit; }
  // The first layer pixel sampled at `target` or beyond.
  std::int64_t firstReaching(std::int64_t target) const { return ceilDiv(target - start, unit); }
};

constexpr std::int64_t one = 65536;

SampleAxis axisOf(double origin, double extent, int pixels, double center) {
  const double scale = pixels / extent;
  const std::int64_t unit = std::llround(scale * one);
  const std::int64_t fixedCenter = std::llround(center * one);
  const std::int64_t translation =
      std::llround((center - origin) * scale * one) - ((unit * fixedCenter + 0x8000) >> 16);
  // Pixman maps pixel i's centre to round(unit · (i + ½)) + translation.
  return {(unit + 1) / 2 + translation - one / 2, unit};
}

// Cairo hands an opacity to Pixman as a solid mask of 16-bit alpha, of
// which Pixman's 8-bit paths keep the high byte.
int maskOf(double opacity) { return static_cast<int>(std::clamp(opacity, 0.0, 1.0) * 65535.0 + 0.5) >> 8; }

// Pixman's product of two 8-bit values, rounded: x·y / 255.
constexpr std::uint32_t multiply(std::uint32_t x, std::uint32_t y) { return ((x * y + 0x80) * 0x101) >> 16; }

// A sprite's pixels, all drawing into them finished.
using Source = gfx::ConstPixelView;
Source sourceOf(const Image& image) { return gfx::ReadPixels(image).view(); }

// One pixel of a blended row: entries c and c + 1 (four channels each)
// weighed (128 − w) to w, as Pixman does, then the opacity's mask applied
// and the result composited over `pixel`.
std::uint32_t overScalar(const std::uint16_t* pair, int w, std::uint32_t mask, std::uint32_t pixel) {
  std::uint32_t s[4];
  for (int c = 0; c < 4; ++c) s[c] = (pair[c] * (128u - w) + pair[4 + c] * static_cast<std::uint32_t>(w)) >> 14;
  if ((s[0] | s[1] | s[2] | s[3]) == 0) return pixel;
  for (auto& v : s) v = multiply(v, mask);
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const std::uint32_t d = multiply((pixel >> (8 * c)) & 0xFF, 255 - s[3]);
    out |= std::min<std::uint32_t>(255, s[c] + d) << (8 * c);
  }
  return out;
}

// Where each layer column samples a sprite: the blended-row entry of the
// left source column (entry k is column k − 1, the columns beyond the
// edges folded onto the edge pair) and the pair's weights as two 16-bit
// halves, (128 − w) low and w high, ready for one multiply-add.
struct alignas(16) Column {
  std::int32_t weights[4];  // the same four times, for a multiply-add to take whole
  std::int32_t entry;
};

// Composites the `count` pixels of `out`, the first sampling `columns[0]`,
// from the blended row `entries`.
void compositeRow(std::uint32_t* out, const Column* columns, std::int64_t count, const std::uint16_t* entries,
                  std::uint32_t mask) {
  std::int64_t x = 0;
  auto pair = [&](std::int64_t at) { return entries + 4 * columns[at].entry; };
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), m = _mm_set1_epi16(static_cast<short>(mask));
  const __m128i half = _mm_set1_epi16(0x80), k101 = _mm_set1_epi16(0x101), ff = _mm_set1_epi16(0xFF);
  auto mul = [&](__m128i a, __m128i b) { return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(a, b), half), k101); };
  // One pixel's channels as four 32-bit lanes: its two entries interleaved
  // and weighed in one multiply-add.
  auto sample = [&](std::int64_t at) {
    const __m128i ab = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pair(at)));
    return _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(ab, _mm_srli_si128(ab, 8)),
                                         _mm_load_si128(reinterpret_cast<const __m128i*>(columns[at].weights))),
                          14);
  };
  auto over = [&](__m128i s, __m128i d) {
    s = mul(s, m);
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm_adds_epu8(s, mul(d, _mm_xor_si128(alpha, ff)));
  };
  for (; x + 4 <= count; x += 4) {
    const __m128i low = _mm_packs_epi32(sample(x), sample(x + 1));
    const __m128i high = _mm_packs_epi32(sample(x + 2), sample(x + 3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_or_si128(low, high), zero)) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(over(low, _mm_unpacklo_epi8(d, zero)), over(high, _mm_unpackhi_epi8(d, zero))));
  }
#endif
  for (; x < count; ++x) out[x] = overScalar(pair(x), columns[x].weights[0] >> 16, mask, out[x]);
}

// A composite of a row, and the widest one this processor runs.
using CompositeRow = void (*)(std::uint32_t*, const Column*, std::int64_t, const std::uint16_t*, std::uint32_t);

#if defined(BRISEL_AVX2_PATHS)
// The same composite eight pixels at a time where the processor has AVX2:
// the same integer steps in registers twice as wide, so the pixels come out
// bit for bit as above. Each 128-bit half of a register works on its own,
// so the samples are paired x with x + 2, and the destination's 64-bit
// quarters are put in the same order before and after.
#define BRISEL_AVX2 __attribute__((target("avx2"), always_inline)) inline
BRISEL_AVX2 __m256i sampleTwoAVX2(const Column* columns, const std::uint16_t* entries, std::int64_t a, std::int64_t b) {
  const __m256i ab = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + 4 * columns[a].entry))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + 4 * columns[b].entry)), 1);
  const __m256i weights = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(columns[a].weights))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(columns[b].weights)), 1);
  return _mm256_srli_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(ab, _mm256_srli_si256(ab, 8)), weights), 14);
}

BRISEL_AVX2 __m256i mulAVX2(__m256i a, __m256i b) {
  return _mm256_mulhi_epu16(_mm256_adds_epu16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80)),
                            _mm256_set1_epi16(0x101));
}

BRISEL_AVX2 __m256i overAVX2(__m256i s, __m256i d, __m256i m) {
  s = mulAVX2(s, m);
  const __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  return _mm256_adds_epu8(s, mulAVX2(d, _mm256_xor_si256(alpha, _mm256_set1_epi16(0xFF))));
}

__attribute__((target("avx2"))) void compositeRowAVX2(std::uint32_t* out, const Column* columns, std::int64_t count,
                                                      const std::uint16_t* entries, std::uint32_t mask) {
  const __m256i zero = _mm256_setzero_si256(), m = _mm256_set1_epi16(static_cast<short>(mask));
  std::int64_t x = 0;
  for (; x + 8 <= count; x += 8) {
    // Pixels x … x + 3 and x + 4 … x + 7, two to each half.
    const __m256i low =
        _mm256_packs_epi32(sampleTwoAVX2(columns, entries, x, x + 2), sampleTwoAVX2(columns, entries, x + 1, x + 3));
    const __m256i high = _mm256_packs_epi32(sampleTwoAVX2(columns, entries, x + 4, x + 6),
                                            sampleTwoAVX2(columns, entries, x + 5, x + 7));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_or_si256(low, high), zero)) == -1) continue;
    const __m256i d = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x)), 0xD8);
    const __m256i blended = _mm256_packus_epi16(overAVX2(low, _mm256_unpacklo_epi8(d, zero), m),
                                                overAVX2(high, _mm256_unpackhi_epi8(d, zero), m));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute4x64_epi64(blended, 0xD8));
  }
  // The upper halves cleared before any code without AVX runs: GCC leaves
  // it out before a tail call, and SSE code after a dirty upper half runs
  // several times slower, on to the end of the frame.
  _mm256_zeroupper();
  if (x < count) compositeRow(out + x, columns + x, count - x, entries, mask);
}
#undef BRISEL_AVX2

CompositeRow fastestCompositeRow() {
  static const CompositeRow chosen = processorHasAVX2() ? compositeRowAVX2 : compositeRow;
  return chosen;
}
#else
CompositeRow fastestCompositeRow() { return compositeRow; }
#endif

// The layer pixels a sprite is drawn on: the whole pixels nearest its
// rectangle's edges, to which the drawing of an upright image is clipped.
struct Footprint {
  std::int64_t x0, x1, y0, y1;
};

Footprint footprintOf(const Rect& r) {
  return {std::llround(r.x), std::llround(r.x + r.width), std::llround(r.y), std::llround(r.y + r.height)};
}

}  // namespace

RowSpans occupiedColumns(const Image& sprite) {
  const Source source = sourceOf(sprite);
  RowSpans rows;
  if (!source.data) return rows;
  rows.resize(static_cast<std::size_t>(source.height));
  for (int y = 0; y < source.height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(source.data + static_cast<std::ptrdiff_t>(y) * source.stride);
    int first = 0, last = source.width;
    while (first < last && row[first] == 0) ++first;
    while (last > first && row[last - 1] == 0) --last;
    rows[y] = {first, last};
  }
  return rows;
}

bool blendsLikeCairo(const PlacedSprite& sprite) {
  const Rect& r = sprite.rect;
  const int pw = sprite.image.pixelWidth(), ph = sprite.image.pixelHeight();
  // Far enough inside 16.16 fixed point and Cairo's coordinates.
  constexpr double largest = 1 << 20;
  return !sprite.image.isEmpty() && pw > 0 && ph > 0 && sprite.rows &&
         sprite.rows->size() == static_cast<std::size_t>(ph) && std::isfinite(r.x) && std::isfinite(r.y) &&
         std::abs(r.x) < largest && std::abs(r.y) < largest && r.width >= 1 && r.height >= 1 && r.width < largest &&
         r.height < largest && pw / r.width < 256 && ph / r.height < 256 && std::isfinite(sprite.opacity);
}

void blendSprite(std::uint32_t* pixels, int stride, int left, int top, int width, int rows, const PlacedSprite& sprite,
                 const Rect& bounds) {
  if (!pixels || width <= 0 || rows <= 0 || !blendsLikeCairo(sprite)) return;
  const Source source = sourceOf(sprite.image);
  const std::uint32_t mask = static_cast<std::uint32_t>(maskOf(sprite.opacity));
  if (!source.data || mask == 0) return;
  const int sw = source.width, sh = source.height;
  const Footprint reach = footprintOf(sprite.rect);
  const double cx0 = std::max<double>(reach.x0, bounds.minX()), cx1 = std::min<double>(reach.x1, bounds.maxX());
  const double cy0 = std::max<double>(reach.y0, bounds.minY()), cy1 = std::min<double>(reach.y1, bounds.maxY());
  const SampleAxis ax = axisOf(sprite.rect.x, sprite.rect.width, sw, cx0 + (cx1 - cx0) / 2);
  const SampleAxis ay = axisOf(sprite.rect.y, sprite.rect.height, sh, cy0 + (cy1 - cy0) / 2);
  const std::int64_t xa = std::max<std::int64_t>(left, reach.x0), xb = std::min<std::int64_t>(left + width, reach.x1);
  const std::int64_t ya = std::max<std::int64_t>(top, reach.y0), yb = std::min<std::int64_t>(top + rows, reach.y1);
  if (xa >= xb) return;
  thread_local std::vector<Column> columns;
  columns.resize(static_cast<std::size_t>(xb - xa));
  for (std::int64_t x = xa; x < xb; ++x) {
    const std::int64_t v = ax.at(x);
    const auto w = static_cast<std::int32_t>((v >> 9) & 0x7F);
    const std::int32_t pair = w << 16 | (128 - w);
    columns[static_cast<std::size_t>(x - xa)] = {
        {pair, pair, pair, pair}, static_cast<std::int32_t>(std::clamp<std::int64_t>(v >> 16, -1, sw - 1) + 1)};
  }
  // One blended row: entry k for column k − 1, from column −1 to column sw.
  thread_local std::vector<std::uint16_t> entries;
  if (entries.size() < 4 * (static_cast<std::size_t>(sw) + 2)) entries.resize(4 * (static_cast<std::size_t>(sw) + 2));
  std::uint16_t* e = entries.data();
  const RowSpans& spans = *sprite.rows;
  const CompositeRow composite = fastestCompositeRow();
  for (std::int64_t y = ya; y < yb; ++y) {
    const std::int64_t v = ay.at(y);
    const int weight = static_cast<int>((v >> 9) & 0x7F);
    // Beyond the top and bottom edges the edge rows repeat.
    const auto r0 = static_cast<int>(std::clamp<std::int64_t>(v >> 16, 0, sh - 1));
    const auto r1 = static_cast<int>(std::clamp<std::int64_t>((v >> 16) + 1, 0, sh - 1));
    const RowSpan a = spans[static_cast<std::size_t>(r0)], b = spans[static_cast<std::size_t>(r1)];
    int first = a.first < a.last ? a.first : sw, last = a.first < a.last ? a.last : 0;
    if (b.first < b.last) first = std::min(first, b.first), last = std::max(last, b.last);
    if (first >= last) continue;
    // The pixels whose two source columns meet [first, last): from the
    // edge on where the first or last column is the sprite's own edge.
    const std::int64_t xs = first == 0 ? xa : std::max(xa, ax.firstReaching((first - 1) * one));
    const std::int64_t xe = last == sw ? xb : std::min(xb, ax.firstReaching(last * one));
    if (xs >= xe) continue;
    blendBilinearRows(source.data + static_cast<std::ptrdiff_t>(r0) * source.stride + 4 * first,
                      source.data + static_cast<std::ptrdiff_t>(r1) * source.stride + 4 * first, r0 == r1 ? 0 : weight,
                      e + 4 * (first + 1), 4 * (last - first));
    // Columns first − 1 and last: clear, or the edge column again.
    for (int c = 0; c < 4; ++c) {
      e[4 * first + c] = first == 0 ? e[4 + c] : 0;
      e[4 * (last + 1) + c] = last == sw ? e[4 * last + c] : 0;
    }
    composite(pixels + (y - top) * stride + (xs - left), columns.data() + (xs - xa), xe - xs, e, mask);
  }
}

namespace {

// Whether every clip of `state` covers the whole of `r` (user space), so
// that it changes nothing of a picture drawn pixel for pixel there. Only
// rectangles and rounded rectangles ever do, and only upright.
bool clipsHold(const gfx::DrawState& state, const Rect& r) {
  if (!state.clip) return true;
  const gfx::AffineTransform& u = state.transform;
  if (u.b != 0 || u.c != 0) return false;
  for (const gfx::ClipPath& clip : *state.clip) {
    const gfx::AffineTransform& t = clip.transform;
    if (t.b != 0 || t.c != 0 || t.a == 0 || t.d == 0) return false;
    const gfx::Point p = u.apply(r.origin()), q = u.apply({r.maxX(), r.maxY()});
    const double x0 = (p.x - t.tx) / t.a, x1 = (q.x - t.tx) / t.a, y0 = (p.y - t.ty) / t.d, y1 = (q.y - t.ty) / t.d;
    if (!clip.path.contains({std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)})) return false;
  }
  return true;
}

}  // namespace

void drawSpriteLayer(GraphicsContext& ctx, double density, int width, int top, int bottom,
                     const std::vector<PlacedSprite>& sprites) {
  constexpr int bandRows = 64, step = 8;
  if (!(density > 0) || width <= 0) return;
  std::vector<Footprint> reach;
  std::vector<const PlacedSprite*> drawn;
  for (const PlacedSprite& sprite : sprites) {
    if (!blendsLikeCairo(sprite)) continue;
    const Footprint f = footprintOf(sprite.rect);
    reach.push_back({std::max<std::int64_t>(f.x0, 0), std::min<std::int64_t>(f.x1, width), f.y0, f.y1});
    drawn.push_back(&sprite);
  }
  auto user = [density](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    return Rect{x0 / density, y0 / density, (x1 - x0) / density, (y1 - y0) / density};
  };
  auto meets = [&](std::size_t i, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    return reach[i].y0 < y1 && reach[i].y1 > y0 && reach[i].x0 < x1 && reach[i].x1 > x0;
  };
  const Rect whole{0, static_cast<double>(top), static_cast<double>(width), static_cast<double>(bottom - top)};
  GraphicsContext flat = ctx;
  flat.setOpacity(1);
  // The sprites over pixels [x0, x1) × [y0, y1) as one picture.
  auto composite = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const int left = static_cast<int>(x0), row = static_cast<int>(y0);
    const int span = static_cast<int>(x1 - x0), rows = static_cast<int>(y1 - y0);
    gfx::PixelCanvas canvas(span, rows);
    if (!canvas.isValid()) return;
    auto* pixels = reinterpret_cast<std::uint32_t*>(canvas.view().data);
    const int stride = canvas.view().stride / 4;
    for (std::size_t i = 0; i < drawn.size(); ++i)
      if (meets(i, x0, y0, x1, y1)) blendSprite(pixels, stride, left, row, span, rows, *drawn[i], whole);
    flat.draw(canvas.takeImage(density), user(x0, y0, x1, y1));
  };
  // The same pixels with each sprite drawn by Cairo through the clip: where
  // a clip's edge crosses them, each sprite is cut by it on its own, as
  // everywhere else it is drawn.
  auto oneByOne = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    GraphicsContext piece = ctx;
    piece.clip(gfx::Path::rect(user(x0, y0, x1, y1)));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (!meets(i, x0, y0, x1, y1)) continue;
      GraphicsContext each = piece;
      each.setOpacity(drawn[i]->opacity);
      const Rect& r = drawn[i]->rect;
      each.draw(drawn[i]->image, {r.x / density, r.y / density, r.width / density, r.height / density});
    }
  };
  for (std::int64_t row = std::max(top, 0); row < bottom; row += bandRows) {
    const std::int64_t end = std::min<std::int64_t>(row + bandRows, bottom);
    std::int64_t x0 = width, x1 = 0;
    for (std::size_t i = 0; i < reach.size(); ++i)
      if (meets(i, 0, row, width, end)) x0 = std::min(x0, reach[i].x0), x1 = std::max(x1, reach[i].x1);
    if (x0 >= x1) continue;
    // The clips held whole are convex, so within a band the columns they
    // hold run unbroken: found from either end a few columns at a time.
    std::int64_t a = x0, b = x1;
    while (a < b && !clipsHold(flat.state(), user(a, row, std::min(a + step, b), end))) a += step;
    while (b > a && !clipsHold(flat.state(), user(std::max(b - step, a), row, b, end))) b -= step;
    a = std::min(a, b);
    if (x0 < a) oneByOne(x0, row, a, end);
    if (a < b) composite(a, row, b, end);
    if (b < x1) oneByOne(std::max(a, b), row, x1, end);
  }
}

}  // namespace brisel::raster
