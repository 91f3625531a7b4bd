// What one frame of the app's controls costs: laying out a card through the
// view host (states, hover, animations) and drawing it at scale 2, where the
// card's soft shadow is blurred in software.
#include <benchmark/benchmark.h>

#include "app/controls.hpp"
#include "platform/graphics/render.hpp"
#include "platform/ui/interaction.hpp"

namespace {

using namespace brisel;

ui::View card() {
  return WidgetCard("Saved places", "Innsbruck", "Live", V3::mute(), SquareButton{"arrow.clockwise", "Refresh"},
                    ui::VStack(ui::HorizontalAlignment::leading, 8,
                               {ShimmerBar{}.body().frame(180, 8), Chip{"°C", true}, BarButton{"Add place"}}))
      .body()
      .frame(300, 200)
      .padding(40);
}

void BM_ControlsLayoutFrame(benchmark::State& state) {
  ui::ViewHost host({0, 0, 380, 280});
  host.show(card(), 0);
  double now = 0;
  for (auto _ : state) {
    now += 1.0 / 60;
    benchmark::DoNotOptimize(host.update(now).frame);
  }
}
BENCHMARK(BM_ControlsLayoutFrame)->Unit(benchmark::kMicrosecond);

// Arg 1: with the card's shadow; 0: the same card without it.
void BM_ControlsDrawCard(benchmark::State& state) {
  ui::ViewHost host({0, 0, 380, 280});
  auto tree = host.show(card(), 0);
  if (state.range(0) == 0)
    for (auto* n : tree.find([](const ui::LaidOutNode& n) { return n.shadow.has_value(); }))
      const_cast<ui::LaidOutNode*>(n)->shadow.reset();
  gfx::Canvas canvas({380, 280}, 2);
  for (auto _ : state) {
    canvas.clear();
    gfx::GraphicsContext ctx = canvas.context();
    ui::draw(tree, ctx);
  }
}
BENCHMARK(BM_ControlsDrawCard)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
