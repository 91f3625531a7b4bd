// View-local state: values a view keeps between layouts (whether the pointer
// hovers over it, an angle it animates), found again by the view's identity,
// its place in the tree. The host keeps one store for as long as it shows
// the same tree; a view that disappears loses its state.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "platform/ui/view.hpp"

namespace brisel::ui {

class ViewStates {
 public:
  // The state of type `type` at `identity`, made by `make` when there is none
  // (or one of another type, a different view now standing there).
  // `animating` tells whether a state is still moving at a moment.
  using Animating = std::function<bool(const std::shared_ptr<void>&, double)>;
  std::shared_ptr<void> at(const std::string& identity, std::type_index type,
                           const std::function<std::shared_ptr<void>()>& make, const Animating& animating);
  // Forgets the states no layout asked for since the last sweep.
  void sweep();
  // Whether any kept state is still animating at `now`.
  bool isAnimating(double now) const;
  bool contains(const std::string& identity) const { return entries_.count(identity) > 0; }

 private:
  struct Entry {
    std::shared_ptr<void> value;
    std::type_index type;
    Animating animating;
    bool used = true;
  };
  std::map<std::string, Entry> entries_;
};

namespace detail {
using StateBody = std::function<View(const std::shared_ptr<void>&, double now)>;
View statefulView(std::type_index type, std::function<std::shared_ptr<void>()> make,
                  std::function<bool(const std::shared_ptr<void>&, double)> animating, StateBody body);
}  // namespace detail

// A view with state of type S, starting as `initial` when the view first
// appears. `body(state, now)` builds the view for the moment `now`; it may
// change the state (to start an animation when a value it is given
// changes) and hand the state to event handlers, which may change it
// later. When S has `bool isAnimating(double now) const`, the host asks it
// whether to draw another frame.
template <class S, class Body>
View WithState(S initial, Body body) {
  auto animating = [](const std::shared_ptr<void>& p, double now) {
    if constexpr (requires(const S& s) {
                    { s.isAnimating(0.0) } -> std::convertible_to<bool>;
                  })
      return static_cast<const S*>(p.get())->isAnimating(now);
    else
      return false;
  };
  return detail::statefulView(
      std::type_index(typeid(S)), [initial] { return std::static_pointer_cast<void>(std::make_shared<S>(initial)); },
      animating,
      [body](const std::shared_ptr<void>& p, double now) { return body(std::static_pointer_cast<S>(p), now); });
}

}  // namespace brisel::ui
