// What one widget render costs: laying out a view tree (text shaping
// included), and drawing the laid-out content at scale 2 without the sky.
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

void BM_LayoutNow(benchmark::State& state) {
  auto family = static_cast<ui::WidgetFamily>(state.range(0));
  for (auto _ : state) {
    auto w = ui::renderWidget(NowWidgetView::make(sample()), {family});
    benchmark::DoNotOptimize(w.root.frame);
  }
}
BENCHMARK(BM_LayoutNow)->Arg(int(ui::WidgetFamily::systemSmall))->Arg(int(ui::WidgetFamily::systemMedium))
    ->Arg(int(ui::WidgetFamily::systemLarge))->Unit(benchmark::kMicrosecond);

void BM_LayoutCities(benchmark::State& state) {
  for (auto _ : state) {
    auto w = ui::renderWidget(CitiesWidgetView::make(sample(), std::nullopt, true), {ui::WidgetFamily::systemLarge});
    benchmark::DoNotOptimize(w.root.frame);
  }
}
BENCHMARK(BM_LayoutCities)->Unit(benchmark::kMicrosecond);

// Content only: the container background (the sky) is benchmarked with the scene.
void BM_DrawNowLargeContent(benchmark::State& state) {
  auto w = ui::renderWidget(NowWidgetView::make(sample()), {ui::WidgetFamily::systemLarge});
  w.background.reset();
  for (auto _ : state) {
    auto image = w.image();
    benchmark::DoNotOptimize(image.pixelWidth());
  }
}
BENCHMARK(BM_DrawNowLargeContent)->Unit(benchmark::kMicrosecond);

void BM_DrawSymbol(benchmark::State& state) {
  gfx::Canvas canvas({32, 32}, 2);
  gfx::GraphicsContext ctx = canvas.context();
  for (auto _ : state) ui::symbols::draw(ctx, "cloud.bolt.rain.fill", {0, 0, 18, 18}, {1, 1, 1, 1}, {1, 0.8, 0, 1});
}
BENCHMARK(BM_DrawSymbol)->Unit(benchmark::kMicrosecond);

}  // namespace
