// Sky scene costs: the first frame of a kind with cold sprite caches, a warm
// widget frame and a frame of the moving sky for every kind by day and night
// (large widget, 364×382 points at scale 2), the frames of a lightning
// strike, and the creation of each sprite.
#include <benchmark/benchmark.h>

#include "platform/foundation/clock.hpp"
#include "platform/graphics/render.hpp"
#include "scene/scene_renderer.hpp"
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

WidgetSky skyOf(const benchmark::State& state) {
  return {WeatherKind::allCases()[static_cast<std::size_t>(state.range(0))], state.range(1) == 1};
}

// One iteration, so the figure includes rendering every sprite the kind
// needs. Only the first of these in a process starts with an empty sprite
// bank: bench/cold_frames.sh runs each in a process of its own.
void BM_FirstFrameCold(benchmark::State& state) {
  const WidgetSky sky = skyOf(state);
  state.SetLabel(sky.kind.rawValue() + (sky.isDay ? " day" : " night"));
  Canvas canvas(large, 2);
  for (auto _ : state) frame(canvas, sky);
}
BENCHMARK(BM_FirstFrameCold)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {1, 0}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_WarmFrame(benchmark::State& state) {
  const WidgetSky sky = skyOf(state);
  state.SetLabel(sky.kind.rawValue() + (sky.isDay ? " day" : " night"));
  Canvas canvas(large, 2);
  frame(canvas, sky);  // warms the sprites and the frost path
  for (auto _ : state) frame(canvas, sky);
}
BENCHMARK(BM_WarmFrame)->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {1, 0}})->Unit(benchmark::kMillisecond);

// The live sky: every frame at a later time (60 frames a second), so
// nothing that moves can be reused from the frame before.
void BM_MovingFrame(benchmark::State& state) {
  const WidgetSky sky = skyOf(state);
  state.SetLabel(sky.kind.rawValue() + (sky.isDay ? " day" : " night"));
  const brisel::SceneConfig config = brisel::SceneConfig::make(sky.kind, sky.isDay);
  Canvas canvas(large, 2);
  double t = WidgetSky::frameTime;
  auto draw = [&] {
    canvas.clear();
    GraphicsContext ctx = canvas.context();
    WidgetSky::drawScene(ctx, large, config, t, true);
    t += 1.0 / 60;
  };
  draw();  // warms the sprites and the frost path
  for (auto _ : state) draw();
}
BENCHMARK(BM_MovingFrame)->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {1, 0}})->Unit(benchmark::kMillisecond);

// The live sky of a thunderstorm during its first strike with a bolt: 45
// frames (the strike's 0.75 seconds) at 60 a second, taken in turn, so the
// bolt, the glow and the flash over the whole canvas are in every figure.
void BM_LightningFrame(benchmark::State& state) {
  const brisel::SceneConfig config = brisel::SceneConfig::make(WeatherKind::thunderstorm, state.range(0) == 1);
  state.SetLabel(state.range(0) == 1 ? "day" : "night");
  double start = 0;
  for (double t = 0; t < 600; t += 1.0 / 240) {
    const auto strike = brisel::SceneRenderer::flash(config.lightning, t);
    if (strike && strike->bolt) {
      start = t;
      break;
    }
  }
  Canvas canvas(large, 2);
  int frame = 0;
  auto draw = [&] {
    canvas.clear();
    GraphicsContext ctx = canvas.context();
    WidgetSky::drawScene(ctx, large, config, start + (frame++ % 45) / 60.0, true);
  };
  draw();  // warms the sprites
  for (auto _ : state) draw();
}
BENCHMARK(BM_LightningFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Arguments: variant, level.
void BM_MakeCloud(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        SpriteBank::makeCloud(static_cast<int>(state.range(0)), CloudTone::gray, static_cast<int>(state.range(1))));
}
BENCHMARK(BM_MakeCloud)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// Arguments: variant, dark, level.
void BM_MakeFog(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        SpriteBank::makeFog(static_cast<int>(state.range(0)), state.range(1) == 1, static_cast<int>(state.range(2))));
}
BENCHMARK(BM_MakeFog)->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

void BM_MakeSoftDot(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SpriteBank::makeSoftDot());
}
BENCHMARK(BM_MakeSoftDot)->Unit(benchmark::kMicrosecond);

}  // namespace
