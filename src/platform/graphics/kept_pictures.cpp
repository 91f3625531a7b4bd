#include "platform/graphics/kept_pictures.hpp"

#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace brisel::gfx::kept {
namespace {

// One store for the process, behind a lock: the host may render on several
// threads, and the same symbols recur on all of them.
struct Store {
  std::mutex lock;
  // Most recently used first.
  std::list<std::pair<std::string, std::shared_ptr<const Picture>>> order;
  std::unordered_map<std::string, decltype(order)::iterator> index;
  std::size_t bytes = 0;
};

Store& store() {
  static Store* s = new Store;  // never destroyed: threads may still draw at exit
  return *s;
}

}  // namespace

std::shared_ptr<const Picture> find(const std::string& key) {
  Store& s = store();
  std::lock_guard guard(s.lock);
  auto it = s.index.find(key);
  if (it == s.index.end()) return nullptr;
  s.order.splice(s.order.begin(), s.order, it->second);
  return it->second->second;
}

void keep(const std::string& key, std::shared_ptr<const Picture> picture) {
  if (!picture || picture->bytes() > byteLimit) return;
  Store& s = store();
  std::lock_guard guard(s.lock);
  if (auto it = s.index.find(key); it != s.index.end()) {
    // Another thread made it meanwhile; the one kept first stays.
    s.order.splice(s.order.begin(), s.order, it->second);
    return;
  }
  s.bytes += picture->bytes();
  s.order.emplace_front(key, std::move(picture));
  s.index.emplace(key, s.order.begin());
  while (s.bytes > byteLimit) {
    auto& last = s.order.back();
    s.bytes -= last.second->bytes();
    s.index.erase(last.first);
    s.order.pop_back();
  }
}

std::size_t heldBytes() {
  Store& s = store();
  std::lock_guard guard(s.lock);
  return s.bytes;
}

}  // namespace brisel::gfx::kept
