/*
 * Lets an alert carry its own button-press block, which showWithHandler stores and
 * clickedButtonAtIndex runs.
 */
#include "shell/conveniences/AlertBlock.h"

#include "platform/ui/AlertView.h"

namespace shell::alert_block {

void showWithHandler(const std::shared_ptr<ui::AlertView>& alert, HandlerBlock block) {
  // A null alert is ignored and nothing is shown.
  if (!alert) return;
  alert->setDelegate({});
  alert->setHandler(std::move(block));
  alert->show();
}

void clickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  auto run = alert.handler();
  if (run) run(alert, buttonIndex);
}

}  // namespace shell::alert_block
