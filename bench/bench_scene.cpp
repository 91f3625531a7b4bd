// Sky scene costs: the first frame of a kind with cold sprite caches, a warm
// widget frame of every kind by day and night (large widget, 364×382 points
// at scale 2), and the creation of each sprite.
#include <benchmark/benchmark.h>

#include "platform/foundation/clock.hpp"
#include "platform/graphics/render.hpp"
#include "scene/sprite_bank.hpp"
#include "scene/widget_sky.hpp"

namespace {

using brisel::CloudTone;
using brisel::SpriteBank;
using brisel::WeatherKind;
using brisel::WidgetSky;
using brisel::gfx::Canvas;
using brisel::gfx::GraphicsContext;
using brisel::gfx::Size;

constexpr Size large{364, 382};

void frame(Canvas& canvas, WidgetSky sky) {
  canvas.clear();
  GraphicsContext ctx = canvas.context();
  sky.draw(ctx, large);
}

// Must run before anything else touches the sprite bank: one iteration,
// so the figure includes rendering every sprite the kind needs.
void BM_FirstFrameCold(benchmark::State& state) {
  Canvas canvas(large, 2);
  for (auto _ : state) frame(canvas, {WeatherKind::thunderstorm, true});
}
BENCHMARK(BM_FirstFrameCold)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WarmFrame(benchmark::State& state) {
  const WidgetSky sky{WeatherKind::allCases()[static_cast<std::size_t>(state.range(0))], state.range(1) == 1};
  state.SetLabel(sky.kind.rawValue() + (sky.isDay ? " day" : " night"));
  Canvas canvas(large, 2);
  frame(canvas, sky);  // warms the sprites and the frost path
  for (auto _ : state) frame(canvas, sky);
}
BENCHMARK(BM_WarmFrame)->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {1, 0}})->Unit(benchmark::kMillisecond);

void BM_MakeCloud(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SpriteBank::makeCloud(static_cast<int>(state.range(0)), CloudTone::gray));
}
BENCHMARK(BM_MakeCloud)->DenseRange(0, 5, 1)->Unit(benchmark::kMillisecond);

void BM_MakeFog(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SpriteBank::makeFog(static_cast<int>(state.range(0)), state.range(1) == 1));
}
BENCHMARK(BM_MakeFog)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_MakeSoftDot(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SpriteBank::makeSoftDot());
}
BENCHMARK(BM_MakeSoftDot)->Unit(benchmark::kMicrosecond);

}  // namespace
