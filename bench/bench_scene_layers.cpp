// Where a warm widget frame's time goes: each layer of the sky scene drawn
// alone for every kind by day and night (large widget, 364×382 points at
// scale 2, sprites warm), plus the veil and a plain full-canvas fill and
// PNG encode of the same canvas for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/graphics/render.hpp"
#include "scene/random.hpp"
#include "scene/raster/pixel_layer.hpp"
#include "scene/widget_sky.hpp"

namespace {

using brisel::SceneConfig;
using brisel::WeatherKind;
using brisel::WidgetSky;
using brisel::gfx::Canvas;
using brisel::gfx::GraphicsContext;
using brisel::gfx::Size;

constexpr Size large{364, 382};

// A configuration that keeps only what `keep` copies from the kind's own
// and nothing else: the renderer skips every layer whose gate is zero.
SceneConfig only(const SceneConfig& full, const std::function<void(SceneConfig&, const SceneConfig&)>& keep) {
  SceneConfig c{full.kind, full.isDay};
  c.sky.clear();
  c.cloudTone = full.cloudTone;
  c.cloudSpeed = full.cloudSpeed;
  c.rainStyle = full.rainStyle;
  c.blizzard = full.blizzard;
  c.wind = full.wind;
  keep(c, full);
  return c;
}

struct Layer {
  const char* name;
  std::function<void(SceneConfig&, const SceneConfig&)> keep;
  // Whether the kind draws this layer at all.
  std::function<bool(const SceneConfig&)> present;
};

const std::vector<Layer>& layers() {
  static const std::vector<Layer> all{
      {"sky", [](SceneConfig& c, const SceneConfig& f) { c.sky = f.sky; }, [](const SceneConfig&) { return true; }},
      {"stars",
       [](SceneConfig& c, const SceneConfig& f) {
         c.stars = f.stars;
         c.milkyWay = f.milkyWay;
       },
       [](const SceneConfig& f) { return f.stars > 0; }},
      // The warm glow under the sun comes with the sun: the sky draws it
      // when the sun is strong, with or without its own gradient.
      {"sunOrMoon", [](SceneConfig& c, const SceneConfig& f) { c.celestial = f.celestial; },
       [](const SceneConfig& f) { return f.celestial > 0; }},
      {"deck", [](SceneConfig& c, const SceneConfig& f) { c.deck = f.deck; },
       [](const SceneConfig& f) { return f.deck > 0; }},
      {"clouds", [](SceneConfig& c, const SceneConfig& f) { c.cloudCover = f.cloudCover; },
       [](const SceneConfig& f) { return f.cloudCover > 0; }},
      {"motes", [](SceneConfig& c, const SceneConfig& f) { c.motes = f.motes; },
       [](const SceneConfig& f) { return f.motes > 0; }},
      {"fog", [](SceneConfig& c, const SceneConfig& f) { c.fog = f.fog; },
       [](const SceneConfig& f) { return f.fog > 0; }},
      {"rain", [](SceneConfig& c, const SceneConfig& f) { c.rain = f.rain; },
       [](const SceneConfig& f) { return f.rain > 0; }},
      {"ice", [](SceneConfig& c, const SceneConfig& f) { c.ice = f.ice; },
       [](const SceneConfig& f) { return f.ice > 0; }},
      {"hail", [](SceneConfig& c, const SceneConfig& f) { c.hail = f.hail; },
       [](const SceneConfig& f) { return f.hail > 0; }},
      {"snow", [](SceneConfig& c, const SceneConfig& f) { c.snow = f.snow; },
       [](const SceneConfig& f) { return f.snow > 0; }},
      {"windStreaks", [](SceneConfig& c, const SceneConfig& f) { c.windStreaks = f.windStreaks; },
       [](const SceneConfig& f) { return f.windStreaks > 0; }},
      {"leaves", [](SceneConfig& c, const SceneConfig& f) { c.leaves = f.leaves; },
       [](const SceneConfig& f) { return f.leaves > 0; }},
      {"frost", [](SceneConfig& c, const SceneConfig& f) { c.frost = f.frost; },
       [](const SceneConfig& f) { return f.frost > 0; }},
      {"lightning", [](SceneConfig& c, const SceneConfig& f) { c.lightning = f.lightning; },
       [](const SceneConfig& f) { return f.lightning > 0; }},
  };
  return all;
}

void layerFrame(benchmark::State& state, SceneConfig config) {
  Canvas canvas(large, 2);
  auto draw = [&] {
    canvas.clear();
    GraphicsContext ctx = canvas.context();
    WidgetSky::drawScene(ctx, large, config, WidgetSky::frameTime, false);
  };
  draw();  // warms the sprites and the frost path
  for (auto _ : state) draw();
}

// A layer under the widget's rounded corners (22 points), as a live
// preview draws its sky: what the corners add to the layer alone.
void layerFrameRounded(benchmark::State& state, SceneConfig config) {
  Canvas canvas(large, 2);
  auto draw = [&] {
    canvas.clear();
    GraphicsContext ctx = canvas.context();
    ctx.clip(brisel::gfx::Path::roundedRect({0, 0, large.width, large.height}, {22, 22}));
    WidgetSky::drawScene(ctx, large, config, WidgetSky::frameTime, false);
  };
  draw();
  for (auto _ : state) draw();
}

// The veil alone: the scene of a configuration with nothing in it.
void BM_Veil(benchmark::State& state) {
  Canvas canvas(large, 2);
  const SceneConfig empty = only(SceneConfig::make(WeatherKind::clear, false), [](SceneConfig&, const SceneConfig&) {});
  for (auto _ : state) {
    canvas.clear();
    GraphicsContext ctx = canvas.context();
    WidgetSky::drawScene(ctx, large, empty, WidgetSky::frameTime, true);
  }
}
BENCHMARK(BM_Veil)->Unit(benchmark::kMicrosecond);

// What the hardware allows: one pass over the widget canvas.
void BM_PlainFill(benchmark::State& state) {
  Canvas canvas(large, 2);
  GraphicsContext ctx = canvas.context();
  brisel::gfx::Path whole;
  whole.addRect({0, 0, large.width, large.height});
  const brisel::gfx::Shading paint{brisel::gfx::Color::rgb(0.2, 0.3, 0.4, 0.5)};
  for (auto _ : state) ctx.fill(whole, paint);
}
BENCHMARK(BM_PlainFill)->Unit(benchmark::kMicrosecond);

// A PNG of a finished frame, written as the renderer writes its pictures.
void BM_PlainPNG(benchmark::State& state) {
  Canvas canvas(large, 2);
  GraphicsContext ctx = canvas.context();
  WidgetSky{WeatherKind::partlyCloudy, true}.draw(ctx, large);
  const std::string path = "/tmp/bench_scene_layers_" + std::to_string(getpid()) + ".png";
  for (auto _ : state) canvas.writePNG(path);
  std::remove(path.c_str());
}
BENCHMARK(BM_PlainPNG)->Unit(benchmark::kMillisecond);

// The rain's streaks alone, rasterised into pixel layers band by band as a
// heavy rain frame draws them on this canvas: the three depths' strokes,
// slanted alike, composited nowhere.
void BM_RainStreakBands(benchmark::State& state) {
  constexpr int width = 728, height = 764, bandRows = 96;
  constexpr double k = 728.0 / 820, halfWidths[3] = {0.35 * k, 0.5 * k, 0.7 * k};
  std::vector<brisel::gfx::Point> streaks[3];
  for (std::int64_t i = 0; i < 530; ++i) {
    const double a = brisel::rnd(i, 21), length = (0.55 + 0.7 * a) * (26 + 20 * brisel::rnd(i, 22));
    const double x = 900 * brisel::rnd(i, 24) - 60, y = 880 * brisel::rnd(i, 23) - 40;
    auto& ends = streaks[std::min(static_cast<int>(3 * a), 2)];
    ends.push_back({k * x, k * y});
    ends.push_back({k * (x + 0.37 * length), k * (y + length)});
  }
  brisel::raster::PixelLayer layer(width, 0);
  for (auto _ : state) {
    for (int row = 0; row < height; row += bandRows) {
      layer.restart(std::min(bandRows, height - row), {0, static_cast<double>(row)});
      for (int b = 0; b < 3; ++b) layer.strokeSegments(streaks[b], halfWidths[b], {0.78, 0.83, 0.9, 0.3});
      benchmark::DoNotOptimize(layer.takeImage(2));
    }
  }
}
BENCHMARK(BM_RainStreakBands)->Unit(benchmark::kMicrosecond);

const bool registered = [] {
  for (auto kind : WeatherKind::allCases()) {
    for (bool isDay : {true, false}) {
      const SceneConfig full = SceneConfig::make(kind, isDay);
      for (const Layer& layer : layers()) {
        if (!layer.present(full)) continue;
        const std::string name =
            std::string("BM_Layer/") + kind.rawValue() + (isDay ? "/day/" : "/night/") + layer.name;
        benchmark::RegisterBenchmark(name.c_str(), layerFrame, only(full, layer.keep))->Unit(benchmark::kMicrosecond);
      }
    }
  }
  for (auto kind : {WeatherKind::heavyRain, WeatherKind::partlyCloudy}) {
    const SceneConfig full = SceneConfig::make(kind, true);
    const std::string name = std::string("BM_LayerRounded/") + WeatherKind(kind).rawValue() + "/day/clouds";
    benchmark::RegisterBenchmark(name.c_str(), layerFrameRounded,
                                 only(full, [](SceneConfig& c, const SceneConfig& f) { c.cloudCover = f.cloudCover; }))
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
