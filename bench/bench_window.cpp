// One frame of brisel-app's window: the cards kept as they are and both
// live previews drawn over their moving sky, at the Now widget's three sizes.
// At 30 frames a second, 30 × the time per frame is the share of one core.
#include <benchmark/benchmark.h>

#include "app/window_painter.hpp"
#include "model/entry.hpp"

namespace brisel::app {
namespace {

WindowState sampleState(ui::WidgetFamily family) {
  WindowState state;
  state.entry = BriselEntry::sample(true);  // four cities with forecasts
  for (const auto& city : state.entry->cities) state.snapshot.places.push_back(city.place);
  state.snapshot.selectedID = state.snapshot.places.front().id();
  state.entryVersion = 1;
  state.nowFamily = family;
  return state;
}

// What the window does per frame: the cards brought up to date (drawn again
// only when they changed) and both previews drawn.
void frame(WindowPainter& painter, double t) {
  benchmark::DoNotOptimize(painter.paintChrome(t));
  for (const auto& layer : painter.paintPreviews(t)) benchmark::DoNotOptimize(layer.canvas->pixels().data);
}

void BM_WindowFrame(benchmark::State& s) {
  WindowPainter painter;
  painter.setSize({830, 690}, 1);
  painter.update(sampleState(static_cast<ui::WidgetFamily>(s.range(0))), 0);
  double t = 0;
  for (auto _ : s) {
    frame(painter, t);
    t += 1.0 / 30;
  }
}
BENCHMARK(BM_WindowFrame)
    ->Arg(int(ui::WidgetFamily::systemSmall))
    ->Arg(int(ui::WidgetFamily::systemMedium))
    ->Arg(int(ui::WidgetFamily::systemLarge))
    ->Unit(benchmark::kMillisecond);

// A change of state: the cards laid out and drawn again (a click, a search)
// with the next frame.
void BM_WindowUpdate(benchmark::State& s) {
  WindowPainter painter;
  painter.setSize({830, 690}, 1);
  const WindowState state = sampleState(ui::WidgetFamily::systemMedium);
  double t = 0;
  for (auto _ : s) {
    painter.update(state, t);
    frame(painter, t);
    t += 1.0 / 30;
  }
}
BENCHMARK(BM_WindowUpdate)->Unit(benchmark::kMillisecond);

// A frame while a search is in flight: the shimmering bars move, so the
// cards are laid out and drawn again every frame.
void BM_WindowFrameWhileSearching(benchmark::State& s) {
  WindowPainter painter;
  painter.setSize({830, 690}, 1);
  WindowState state = sampleState(ui::WidgetFamily::systemMedium);
  state.query = "Lis";
  state.searching = true;
  painter.update(state, 0);
  double t = 0;
  for (auto _ : s) {
    frame(painter, t);
    t += 1.0 / 30;
  }
}
BENCHMARK(BM_WindowFrameWhileSearching)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brisel::app
