#include "shell/base/BaseNavigationController.h"

#include "shell/conveniences/NavigationItemCategory.h"
#include "shell/templates/TemplateUI.h"

namespace shell {

BaseNavigationController::BaseNavigationController() { setUp(); }

BaseNavigationController::BaseNavigationController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {
  setUp();
}

void BaseNavigationController::setUp() {
  // The application's left items always start with the spacer; the shell's first navigation
  // controller is the latest point where that must hold.
  navigation_item_category::installLeftBarButtonItemSetter();
  setNavigationBarImage(TemplateUI::imageNamed("nav_bg"));
}

void BaseNavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  navigationBar()->setTranslucent(false);
}

void BaseNavigationController::setNavigationBarImage(std::shared_ptr<ui::Image> image) {
  navigationBar()->setBarBackgroundImage(std::move(image));
}

}  // namespace shell
