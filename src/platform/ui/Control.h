#pragma once
// A view that reacts to touches: enabled/selected/highlighted state and handlers per event.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum ControlEvents : std::uint32_t {
  ControlEventTouchDown = 1u << 0,
  ControlEventTouchDownRepeat = 1u << 1,
  ControlEventTouchDragInside = 1u << 2,
  ControlEventTouchDragOutside = 1u << 3,
  ControlEventTouchDragEnter = 1u << 4,
  ControlEventTouchDragExit = 1u << 5,
  ControlEventTouchUpInside = 1u << 6,
  ControlEventTouchUpOutside = 1u << 7,
  ControlEventTouchCancel = 1u << 8,
  ControlEventValueChanged = 1u << 12,
  ControlEventEditingDidBegin = 1u << 16,
  ControlEventEditingChanged = 1u << 17,
  ControlEventEditingDidEnd = 1u << 18,
  ControlEventEditingDidEndOnExit = 1u << 19,
  ControlEventAllTouchEvents = 0x00000FFFu,
  ControlEventAllEditingEvents = 0x000F0000u,
  ControlEventAllEvents = 0xFFFFFFFFu,
};

// State bits: normal is 0; highlighted, disabled and selected combine.
enum ControlState : std::uint32_t {
  ControlStateNormal = 0,
  ControlStateHighlighted = 1u << 0,
  ControlStateDisabled = 1u << 1,
  ControlStateSelected = 1u << 2,
};

class Control : public View {
 public:
  using Handler = std::function<void(Control& sender)>;
  using HandlerId = std::uint64_t;

  using View::View;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  ControlState state() const;

  // Adds a handler for the events; handlers add up and run in the order they were added.
  HandlerId addTarget(std::uint32_t events, Handler handler);
  void removeTarget(HandlerId id);
  // Drops every handler registered for any of the events.
  void removeTargets(std::uint32_t events);
  // Number of handlers registered for any of the events.
  std::size_t targetCount(std::uint32_t events = ControlEventAllEvents) const;
  // Runs the handlers of the events, whatever the state (as the platform does).
  virtual void sendActionsForControlEvents(std::uint32_t events);

  // A user's tap: touch down, then touch up inside. Refused (false) when the control is
  // disabled, hidden, not interactive or inside a hidden or non-interactive view.
  bool tap();
  // Whether a user could touch it now.
  bool isTappable() const;

 private:
  struct Target {
    HandlerId id;
    std::uint32_t events;
    Handler handler;
  };
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  HandlerId nextId_ = 1;
  std::vector<Target> targets_;
};

}  // namespace ui
