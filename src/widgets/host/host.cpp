#include "widgets/host/host.hpp"

#include <malloc.h>

#include <future>

#include "platform/foundation/http.hpp"

namespace brisel::wk {
namespace {
const WidgetBundle* gBundle = nullptr;

template <class Value, class Request>
std::optional<Value> await(Request request) {
  auto promise = std::make_shared<std::promise<std::optional<Value>>>();
  auto future = promise->get_future();
  // Only the provider holds the completion after this call, so its task
  // ending without an answer resolves the future too.
  request(std::function<void(Value)>(Completion<Value>([promise](Value v) { promise->set_value(std::move(v)); },
                                                       [promise] { promise->set_value(std::nullopt); })));
  auto answer = future.get();
  // The provider has gathered its fetches; what follows is drawing, which
  // needs none of the network libraries.
  platform::http::unloadIfIdle();
  return answer;
}
}  // namespace

std::string WidgetConfiguration::shortName() const {
  auto dot = kind.rfind('.');
  return dot == std::string::npos ? kind : kind.substr(dot + 1);
}

const WidgetBundle& currentBundle() {
  static const WidgetBundle empty;
  return gBundle ? *gBundle : empty;
}

int runBundle(const WidgetBundle& bundle, const std::vector<Command>& commands, int argc, char** argv) {
  // Frames, groups and resampled sprites are large, short-lived buffers.
  // glibc raises its mmap threshold after the first of them is freed and
  // then keeps the next ones in the heap, where the memory is not given
  // back; a fixed threshold returns every one of them when it is freed.
  // A fixed threshold also fixes the heap's trim threshold at 128 KiB, which
  // would hand the top of the heap back to the system, only to fault it in
  // again, for almost every band of a gradient and every mask (smaller
  // buffers, many a frame); keeping a megabyte free at the top avoids that.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
  gBundle = &bundle;
  std::vector<Command> all{renderCommand(), watchCommand()};
  all.insert(all.end(), commands.begin(), commands.end());
  int status = runCommandLine(all, argc, argv);
  hostTasks().waitAll();
  gBundle = nullptr;
  return status;
}

std::optional<HostTimeline> requestTimeline(const WidgetConfiguration& widget, const TimelineProviderContext& ctx) {
  return await<HostTimeline>([&](std::function<void(HostTimeline)> done) { widget.getTimeline(ctx, std::move(done)); });
}

std::optional<HostEntry> requestSnapshot(const WidgetConfiguration& widget, const TimelineProviderContext& ctx) {
  return await<HostEntry>([&](std::function<void(HostEntry)> done) { widget.getSnapshot(ctx, std::move(done)); });
}

}  // namespace brisel::wk
