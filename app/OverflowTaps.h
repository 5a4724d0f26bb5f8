#pragma once
// The overflow tab of templates 2 and 3 never becomes the selected tab: a tap on it opens or
// closes the overflow overlay instead. The tap commands use this to tell that designed
// answer from a refused tap.
#include <memory>
#include <optional>

namespace ui {
class Window;
}

namespace app::overflow_taps {

// Whether the overflow overlay is showing; nothing when the shell has no such overlay.
std::optional<bool> overlayShowing(const std::shared_ptr<ui::Window>& window);

// True when a tap that kept the tab selection opened or closed the overlay (`before` is what
// overlayShowing answered before the tap).
bool tapToggledOverlay(const std::shared_ptr<ui::Window>& window, const std::optional<bool>& before);

}  // namespace app::overflow_taps
