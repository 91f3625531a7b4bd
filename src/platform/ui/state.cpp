// The store of view-local state and the view that reads it.
#include "platform/ui/state.hpp"

#include <algorithm>

#include "platform/ui/node.hpp"

namespace brisel::ui {

std::shared_ptr<void> ViewStates::at(const std::string& identity, std::type_index type,
                                     const std::function<std::shared_ptr<void>()>& make, const Animating& animating) {
  auto it = entries_.find(identity);
  // A state of another type must be replaced, not returned, because WithState casts the untyped
  // pointer back to its own type. An entry that is found keeps the `animating` it was stored with.
  if (it == entries_.end() || it->second.type != type)
    it = entries_.insert_or_assign(identity, Entry{make(), type, animating}).first;
  it->second.used = true;
  return it->second.value;
}

// Keeps what at() marked since the last sweep, then clears the marks, so it belongs after a
// layout: two sweeps with no layout between them empty the store.
void ViewStates::sweep() {
  std::erase_if(entries_, [](const auto& entry) { return !entry.second.used; });
  for (auto& [_, entry] : entries_) entry.used = false;
}

bool ViewStates::isAnimating(double now) const {
  return std::any_of(entries_.begin(), entries_.end(), [now](const auto& entry) {
    const Entry& e = entry.second;
    // The function may be empty, and calling an empty std::function throws.
    return e.animating && e.animating(e.value, now);
  });
}

namespace {

class StatefulNode final : public BuildingNode {
 public:
  StatefulNode(std::type_index type, std::function<std::shared_ptr<void>()> make,
               std::function<bool(const std::shared_ptr<void>&, double)> animating, detail::StateBody body)
      : type_(type), make_(std::move(make)), animating_(std::move(animating)), body_(std::move(body)) {}

 private:
  // Built once per pass at each identity, so a body that reacts to a change
  // of its fields does so once.
  const View& built(LayoutContext& ctx) const override {
    // A stack measures a child several times before placing it; without this lookup the body would
    // run each time, and the views measured and placed could differ.
    auto it = ctx.builtStates.find(ctx.identity());
    if (it != ctx.builtStates.end()) return it->second;
    // Also marks the state as used, which carries it through the next sweep.
    auto state = ctx.states().at(ctx.identity(), type_, make_, animating_);
    return ctx.builtStates.emplace(ctx.identity(), body_(state, ctx.now())).first->second;
  }
  std::type_index type_;
  std::function<std::shared_ptr<void>()> make_;
  ViewStates::Animating animating_;
  detail::StateBody body_;
};

}  // namespace

View detail::statefulView(std::type_index type, std::function<std::shared_ptr<void>()> make,
                          std::function<bool(const std::shared_ptr<void>&, double)> animating, StateBody body) {
  return View(std::make_shared<StatefulNode>(type, std::move(make), std::move(animating), std::move(body)));
}

}  // namespace brisel::ui
