#include "shell/conveniences/ControllerType.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/ui/ViewController.h"

namespace shell::controller_type {

namespace {

// Keyed by the controller's ownership, not its address: a controller made later at the
// address of a released one never inherits its type. Entries of released controllers are
// swept when the table has doubled since the last sweep, so that a shell of many modules
// (one store each) costs time in proportion to their number, not its square.
struct Table {
  std::mutex mutex;
  std::map<std::weak_ptr<const ui::ViewController>, std::string,
           std::owner_less<std::weak_ptr<const ui::ViewController>>>
      types;
  std::size_t sweepAt = 64;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

std::optional<std::string> controllerType(const ui::ViewController& controller) {
  auto key = controller.weak_from_this();
  if (key.expired()) return std::nullopt;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.types.find(key);
  if (it == t.types.end()) return std::nullopt;
  return it->second;
}

void setControllerType(ui::ViewController& controller, const std::optional<std::string>& type) {
  if (!type) return;
  std::weak_ptr<const ui::ViewController> key = controller.weak_from_this();
  if (key.expired()) {
    base::log::warn("controllerType: the controller is not shared; type not kept");
    return;
  }
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (t.types.size() >= t.sweepAt) {
    std::erase_if(t.types, [](const auto& entry) { return entry.first.expired(); });
    t.sweepAt = std::max<std::size_t>(64, 2 * t.types.size());
  }
  t.types.emplace(key, *type);  // keeps an existing entry
}

}  // namespace shell::controller_type
