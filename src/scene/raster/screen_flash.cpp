#include "scene/raster/screen_flash.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "platform/graphics/pixel_access.hpp"
#include "scene/raster/simd.hpp"

namespace brisel::raster {

using gfx::GradientTable;

namespace {
// The glow table's index for pixels [from, to) of a row, `from` a multiple
// of four and `to` one or the row's end: (r − start)·scale + ½ clamped to
// [0, last], r being the distance of pixel x's centre, at u0 + x across and
// √v2 down, from the glow's centre. A square root per pixel of the whole
// frame is most of a flash's cost, so four are taken at once.
void glowIndices(std::uint32_t* out, int width, int from, int to, float u0, float v2, float start, float scale,
                 int last) {
  const float offset = 0.5f - start * scale, top = static_cast<float>(last);
  int x = 0;
#if defined(__SSE2__)
  const __m128 step = _mm_set_ps(3, 2, 1, 0), four = _mm_set1_ps(4), vv = _mm_set1_ps(v2);
  const __m128 k = _mm_set1_ps(scale), c = _mm_set1_ps(offset), zero = _mm_setzero_ps(), most = _mm_set1_ps(top);
  // Every group's distances come from the same running sum, wherever the
  // measured pixels start, so a pixel's index does not depend on them.
  for (__m128 u = _mm_add_ps(_mm_set1_ps(u0), step); x + 4 <= width; x += 4, u = _mm_add_ps(u, four)) {
    if (x < from || x >= to) continue;
    const __m128 r = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(u, u), vv));
    // max(0, NaN) keeps the NaN and min(NaN, top) gives top: an unplaceable
    // distance counts as beyond the end circle.
    const __m128 f = _mm_min_ps(_mm_max_ps(zero, _mm_add_ps(_mm_mul_ps(r, k), c)), most);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_cvttps_epi32(f));
  }
#endif
  for (x = std::max(x, from); x < to; ++x) {
    const float u = u0 + static_cast<float>(x);
    const float f = std::sqrt(u * u + v2) * scale + offset;
    out[x] = static_cast<std::uint32_t>(f >= 0 ? std::min(f, top) : f < 0 ? 0 : top);
  }
}

// Screens `light` (premultiplied ARGB32, one a pixel) over `width` pixels:
// s + d − s·d/255 in each byte, rounded.
void screenRow(std::uint8_t* pixels, const std::uint32_t* light, int width) {
  static_assert(std::endian::native == std::endian::little);  // a pixel's bytes: blue, green, red, alpha
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  auto screen = [&](__m128i d, __m128i s) {
    const __m128i product = _mm_add_epi16(_mm_mullo_epi16(d, s), half);
    const __m128i share = _mm_srli_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), 8);
    return _mm_sub_epi16(_mm_add_epi16(d, s), share);
  };
  for (; x + 4 <= width; x += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(pixels + 4 * x);
    const __m128i d = _mm_loadu_si128(at), s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(light + x));
    const __m128i low = screen(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero));
    const __m128i high = screen(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero));
    _mm_storeu_si128(at, _mm_packus_epi16(low, high));
  }
#endif
  for (int i = 4 * x; i < 4 * width; ++i) {
    const std::uint32_t d = pixels[i], s = (light[i / 4] >> (8 * (i % 4))) & 0xFFu;
    const std::uint32_t product = s * d + 128;
    pixels[i] = static_cast<std::uint8_t>(s + d - ((product + (product >> 8)) >> 8));
  }
}

// The colours of `count` pixels from their indices into `light`.
void lookUp(std::uint32_t* row, int count, const std::uint32_t* light) {
  for (int x = 0; x < count; ++x) row[x] = light[row[x]];
}

#if defined(BRISEL_AVX2_PATHS)
// The same two steps eight pixels at a time where the processor has AVX2,
// bit for bit as above: a flash screens the whole frame every frame of a
// strike. Each 128-bit half unpacks and packs its own four pixels, so they
// come back in order.
__attribute__((target("avx2"))) void lookUpAVX2(std::uint32_t* row, int count, const std::uint32_t* light) {
  int x = 0;
  for (; x + 8 <= count; x += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(row + x);
    _mm256_storeu_si256(at, _mm256_i32gather_epi32(reinterpret_cast<const int*>(light), _mm256_loadu_si256(at), 4));
  }
  _mm256_zeroupper();  // before any SSE code runs again (GCC leaves it out before a tail call)
  lookUp(row + x, count - x, light);
}

__attribute__((target("avx2"))) void screenRowAVX2(std::uint8_t* pixels, const std::uint32_t* light, int width) {
  const __m256i zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(128);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(pixels + 4 * x);
    const __m256i d = _mm256_loadu_si256(at), s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(light + x));
    __m256i screened[2];
    for (int part = 0; part < 2; ++part) {
      const __m256i dd = part ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
      const __m256i ss = part ? _mm256_unpackhi_epi8(s, zero) : _mm256_unpacklo_epi8(s, zero);
      const __m256i product = _mm256_add_epi16(_mm256_mullo_epi16(dd, ss), half);
      const __m256i share = _mm256_srli_epi16(_mm256_add_epi16(product, _mm256_srli_epi16(product, 8)), 8);
      screened[part] = _mm256_sub_epi16(_mm256_add_epi16(dd, ss), share);
    }
    _mm256_storeu_si256(at, _mm256_packus_epi16(screened[0], screened[1]));
  }
  _mm256_zeroupper();
  screenRow(pixels + 4 * x, light + x, width - x);
}

void fastestLookUp(std::uint32_t* row, int count, const std::uint32_t* light) {
  processorHasAVX2() ? lookUpAVX2(row, count, light) : lookUp(row, count, light);
}
void fastestScreenRow(std::uint8_t* pixels, const std::uint32_t* light, int width) {
  processorHasAVX2() ? screenRowAVX2(pixels, light, width) : screenRow(pixels, light, width);
}
#else
void fastestLookUp(std::uint32_t* row, int count, const std::uint32_t* light) { lookUp(row, count, light); }
void fastestScreenRow(std::uint8_t* pixels, const std::uint32_t* light, int width) { screenRow(pixels, light, width); }
#endif
}  // namespace

void screenFlash(gfx::Image& image, gfx::RGBA wash, gfx::Point center, double r0, double r1,
                 const GradientTable& glow) {
  if (!(r1 > r0) || !std::isfinite(r1 - r0)) return;
  const gfx::WritePixels pixels(image);
  std::uint8_t* data = pixels.view().data;
  if (!data) return;
  const int width = pixels.view().width, height = pixels.view().height, stride = pixels.view().stride;
  const double alpha = std::clamp(wash.alpha, 0.0, 1.0);
  auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); };
  // s + d − s·d/255 in each channel, rounded. Screening the wash and then
  // the glow is screening once with the two screened together, so each
  // entry of the glow's table holds both and every pixel is blended once.
  auto screen = [](std::uint32_t d, std::uint32_t s) {
    const std::uint32_t product = s * d + 128;
    return s + d - ((product + (product >> 8)) >> 8);
  };
  const std::uint32_t washBytes[4] = {byte(wash.blue * alpha), byte(wash.green * alpha), byte(wash.red * alpha),
                                      byte(alpha)};
  constexpr int entries = GradientTable::size;
  std::array<std::uint32_t, entries> light;
  for (int k = 0; k < entries; ++k) {
    const std::uint32_t g = glow.at(static_cast<float>(k) / (entries - 1));
    std::uint32_t both = 0;
    for (int c = 0; c < 4; ++c) both |= screen((g >> (8 * c)) & 0xFFu, washBytes[c]) << (8 * c);
    light[k] = both;
  }
  // The table's index at a distance r from the centre is (r − r0)·scale + ½,
  // clamped: beyond the end circle the glow keeps its last colour.
  const float start = static_cast<float>(r0);
  const float scale = static_cast<float>(1 / (r1 - r0)) * (entries - 1);
  // A pixel a whole pixel beyond the end circle is beyond it however its
  // distance rounds: only the wash reaches it, and its distance is not
  // measured (on most rows the circle spans part of the frame at most).
  const double beyond = r1 + 1;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const double down = y + 0.5 - center.y, across = beyond * beyond - down * down;
    int from = 0, to = 0;
    if (across >= 0 && std::isfinite(center.x)) {
      const double reach = std::sqrt(across);
      from = static_cast<int>(std::clamp(std::floor(center.x - 0.5 - reach), 0.0, static_cast<double>(width))) & ~3;
      to = std::min(
          width,
          (static_cast<int>(std::clamp(std::ceil(center.x - 0.5 + reach) + 1, 0.0, static_cast<double>(width))) + 3) &
              ~3);
    }
    const float v = static_cast<float>(down);
    glowIndices(row.data(), width, from, to, static_cast<float>(0.5 - center.x), v * v, start, scale, entries - 1);
    std::fill(row.begin(), row.begin() + from, light[entries - 1]);
    if (to > from) fastestLookUp(row.data() + from, to - from, light.data());
    std::fill(row.begin() + std::max(from, to), row.end(), light[entries - 1]);
    fastestScreenRow(data + static_cast<std::ptrdiff_t>(y) * stride, row.data(), width);
  }
}

}  // namespace brisel::raster
