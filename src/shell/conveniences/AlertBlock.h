#pragma once
// A block as an alert's button handler: the alert answers its own button presses.
#include <functional>
#include <memory>

namespace ui {
class AlertView;
}

namespace shell::alert_block {

// Receives the alert and the pressed button's index (cancel 0, then the others in order).
using HandlerBlock = std::function<void(ui::AlertView& alert, int buttonIndex)>;

// Keeps the block on the alert, makes the alert its own delegate (an earlier delegate is no
// longer told) and shows it.
void showWithHandler(const std::shared_ptr<ui::AlertView>& alert, HandlerBlock block);
// Runs the alert's block, if any, with the alert and the index.
void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex);

}  // namespace shell::alert_block
