/*
 * Reads the overlay state through the root view controller when it is an OverflowOverlayTabBar,
 * and compares it across a tap.
 */
#include "app/OverflowTaps.h"

#include "platform/ui/Window.h"
#include "shell/templates/OverflowOverlayTabBar.h"

namespace app::overflow_taps {

std::optional<bool> overlayShowing(const std::shared_ptr<ui::Window>& window) {
  auto tabs = window ? std::dynamic_pointer_cast<shell::OverflowOverlayTabBar>(window->rootViewController()) : nullptr;
  if (!tabs) return std::nullopt;
  return tabs->isOverlayShowing();
}

bool tapToggledOverlay(const std::shared_ptr<ui::Window>& window, const std::optional<bool>& before) {
  const auto after = overlayShowing(window);
  // An unknown state before or after counts as no toggle.
  return before && after && *before != *after;
}

}  // namespace app::overflow_taps
