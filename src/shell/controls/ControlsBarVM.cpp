#include "shell/controls/ControlsBarVM.h"

#include "platform/ui/View.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

ControlsBarVM::ControlsBarVM(std::shared_ptr<foundation::ControlsBarModel> bar,
                             std::shared_ptr<UIWebViewController> actionController)
    : bar_(std::move(bar)), actionController_(actionController) {}

std::shared_ptr<ControlsBarVM> ControlsBarVM::initWithBar(std::shared_ptr<foundation::ControlsBarModel> bar,
                                                          std::shared_ptr<UIWebViewController> actionController) {
  return std::make_shared<ControlsBarVM>(std::move(bar), std::move(actionController));
}

void ControlsBarVM::installControlsBar() {
  auto page = actionController();
  if (!bar_ || !page) return;
  if (bar_->position() == foundation::ControlsBarModel::kPositionBottom) {
    // A plain view stands for the bar's buttons until they are built here.
    auto view = std::make_shared<ui::View>();
    view->setName("bottomBar");
    page->addBottomBarWithBar(view);
  }
}

}  // namespace shell
