// What one widget render costs, per widget and family: laying out its view
// tree (text shaping included), finding the darkening that keeps its texts
// legible over the sky, and drawing the laid-out content at scale 2 without
// the sky. The whole render (layout and shades) is measured too.
#include <benchmark/benchmark.h>

#include "platform/foundation/clock.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/render.hpp"
#include "platform/ui/symbols/symbols.hpp"
#include "views/cities_widget_view.hpp"
#include "views/now_widget_view.hpp"

namespace {

using namespace brisel;

const BriselEntry& sample() {
  static const BriselEntry e = [] {
    platform::Clock::set(platform::parseISO8601("2026-12-16T09:20:00Z"));
    auto s = BriselEntry::sample(true);
    platform::Clock::set(std::nullopt);
    return s;
  }();
  return e;
}

// Argument 0 picks the widget (0 Now, 1 Cities), argument 1 the family.
ui::View widgetView(const benchmark::State& state) {
  return state.range(0) == 0 ? NowWidgetView::make(sample()) : CitiesWidgetView::make(sample(), std::nullopt, true);
}
ui::Environment environment(const benchmark::State& state) { return {static_cast<ui::WidgetFamily>(state.range(1))}; }

void families(benchmark::internal::Benchmark* b) {
  b->ArgNames({"cities", "family"});
  for (auto f : {ui::WidgetFamily::systemSmall, ui::WidgetFamily::systemMedium, ui::WidgetFamily::systemLarge})
    b->Args({0, int(f)});
  for (auto f : {ui::WidgetFamily::systemMedium, ui::WidgetFamily::systemLarge}) b->Args({1, int(f)});
  b->Unit(benchmark::kMicrosecond);
}

// The view tree alone, in the area inside the content margins.
void BM_Layout(benchmark::State& state) {
  const ui::View view = widgetView(state);
  const ui::Environment env = environment(state);
  const gfx::Size size = ui::familySize(env.family);
  const double m = ui::contentMargin(env.family);
  for (auto _ : state) {
    auto root = ui::layout(view, {m, m, size.width - 2 * m, size.height - 2 * m}, env);
    benchmark::DoNotOptimize(root.frame);
  }
}
BENCHMARK(BM_Layout)->Apply(families);

// The darkening layer: the sky and content shapes drawn at one pixel a
// point, and every text and symbol measured against them.
void BM_Shades(benchmark::State& state) {
  const auto w = ui::renderWidget(widgetView(state), environment(state));
  for (auto _ : state) {
    auto legibility = ui::contrast::legibilityFor(w);
    benchmark::DoNotOptimize(legibility.shades.data());
  }
}
BENCHMARK(BM_Shades)->Apply(families);

// Legibility for one picture at scale 2, as the render command makes it:
// measured on the sky already drawn for the picture, then drawn over it.
void BM_Legibility(benchmark::State& state) {
  const auto w = ui::renderWidget(widgetView(state), environment(state));
  gfx::Canvas sky(w.size, ui::widgetScale);
  gfx::GraphicsContext skyContext = sky.context();
  ui::draw(*w.background, skyContext);
  gfx::Canvas picture(w.size, ui::widgetScale);
  gfx::GraphicsContext ctx = picture.context();
  for (auto _ : state) {
    auto legibility = ui::contrast::legibilityFor(w, sky.pixels(), ui::widgetScale);
    legibility.layer.draw(ctx);
    benchmark::DoNotOptimize(legibility.shades.data());
  }
}
BENCHMARK(BM_Legibility)->Apply(families);

// What the render command asks for: layout, background and shades.
void BM_RenderWidget(benchmark::State& state) {
  const ui::View view = widgetView(state);
  const ui::Environment env = environment(state);
  for (auto _ : state) {
    auto w = ui::renderWidget(view, env);
    benchmark::DoNotOptimize(w.root.frame);
  }
}
BENCHMARK(BM_RenderWidget)->Apply(families);

// Content only: the container background (the sky) is benchmarked with the scene.
void BM_DrawContent(benchmark::State& state) {
  auto w = ui::renderWidget(widgetView(state), environment(state));
  w.background.reset();
  for (auto _ : state) {
    auto image = w.image();
    benchmark::DoNotOptimize(image.pixelWidth());
  }
}
BENCHMARK(BM_DrawContent)->Apply(families);

void BM_DrawSymbol(benchmark::State& state) {
  gfx::Canvas canvas({32, 32}, 2);
  gfx::GraphicsContext ctx = canvas.context();
  for (auto _ : state) ui::symbols::draw(ctx, "cloud.bolt.rain.fill", {0, 0, 18, 18}, {1, 1, 1, 1}, {1, 0.8, 0, 1});
}
BENCHMARK(BM_DrawSymbol)->Unit(benchmark::kMicrosecond);

}  // namespace
