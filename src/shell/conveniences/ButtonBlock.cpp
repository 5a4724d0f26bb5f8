#include "shell/conveniences/ButtonBlock.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/Button.h"

namespace shell::button_block {

namespace {

// The block lives in a holder that only the button's own handlers own, so it goes with the
// button; the side table finds it again through weak references.
struct Holder {
  ActionBlock block;
  std::uint32_t events = 0;  // the events a handler runs the block for
};

using Key = std::weak_ptr<const ui::View>;

struct Table {
  std::mutex mutex;
  std::map<Key, std::weak_ptr<Holder>, std::owner_less<Key>> holders;
};

Table& table() {
  static Table t;
  return t;
}

std::shared_ptr<Holder> holderFor(const ui::Button& button) {
  Key key = button.weak_from_this();
  if (key.expired()) return nullptr;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.holders.find(key);
  return it == t.holders.end() ? nullptr : it->second.lock();
}

}  // namespace

void handleWithBlock(ui::Button& button, ActionBlock block, std::uint32_t controlEvents) {
  auto holder = holderFor(button);
  if (!holder) {
    holder = std::make_shared<Holder>();
    Key key = button.weak_from_this();
    if (!key.expired()) {
      auto& t = table();
      std::lock_guard lock(t.mutex);
      std::erase_if(t.holders, [](const auto& e) { return e.first.expired() || e.second.expired(); });
      t.holders[key] = holder;
    }
  }
  holder->block = std::move(block);
  // One handler per event: registering an event again only replaces the block.
  const std::uint32_t fresh = controlEvents & ~holder->events;
  if (fresh == 0) return;
  holder->events |= fresh;
  // The handler owns the holder; it must not own the button (the button owns the handler).
  button.addTarget(fresh, [holder](ui::Control& sender) {
    if (auto* b = dynamic_cast<ui::Button*>(&sender)) {
      auto run = holder->block;  // a copy: the block may replace itself while it runs
      if (run) run(*b);
    }
  });
}

void callActionBlock(ui::Button& sender) {
  auto holder = holderFor(sender);
  if (!holder || !holder->block) return;
  auto run = holder->block;
  run(sender);
}

}  // namespace shell::button_block
