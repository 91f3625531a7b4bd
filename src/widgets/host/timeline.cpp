#include "widgets/host/timeline.hpp"

namespace brisel::wk {

platform::TaskScope& hostTasks() {
  static platform::TaskScope scope;
  return scope;
}

}  // namespace brisel::wk
