/*
 * Implements a control's state bits, its list of event handlers and a simulated tap. Handlers are
 * stored with an id and event mask; sending events runs matching handlers from a snapshot, and tap
 * runs touch-down then touch-up-inside with the highlight on only during the first.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace ui {

ControlState Control::state() const {
  std::uint32_t s = ControlStateNormal;
  if (highlighted_) s |= ControlStateHighlighted;
  if (!enabled_) s |= ControlStateDisabled;
  if (selected_) s |= ControlStateSelected;
  return static_cast<ControlState>(s);
}

Control::HandlerId Control::addTarget(std::uint32_t events, Handler handler) {
  // An empty handler or empty event mask registers nothing and returns 0, an id never handed out
  // since ids start at 1.
  if (!handler || events == 0) return 0;
  HandlerId id = nextId_++;
  targets_.push_back({id, events, std::move(handler)});
  return id;
}

void Control::removeTarget(HandlerId id) {
  std::erase_if(targets_, [&](const Target& t) { return t.id == id; });
}

void Control::removeTargets(std::uint32_t events) {
  // Clears only the given bits, so a handler also registered for other events stays for those.
  for (auto& t : targets_) t.events &= ~events;
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

std::size_t Control::targetCount(std::uint32_t events) const {
  return static_cast<std::size_t>(
      std::count_if(targets_.begin(), targets_.end(), [&](const Target& t) { return (t.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(std::uint32_t events) {
  // Handlers may add or remove targets, or release the control: run from a copy and keep it.
  auto keep = weak_from_this().lock();
  std::vector<Handler> run;
  for (auto& t : targets_)
    if (t.events & events) run.push_back(t.handler);
  for (auto& h : run) h(*this);
}

bool Control::isTappable() const { return enabled_ && isVisibleInTree() && [this] {
  for (const View* v = this; v; v = v->superviewPtr())
    if (!v->isUserInteractionEnabled()) return false;
  return true;
}(); }

bool Control::tap() {
  if (!isTappable()) return false;
  auto keep = weak_from_this().lock();
  setHighlighted(true);
  sendActionsForControlEvents(ControlEventTouchDown);
  setHighlighted(false);
  sendActionsForControlEvents(ControlEventTouchUpInside);
  return true;
}

}  // namespace ui
