/*
 * Adds a back button to a controller unless it is the root of its stack. The button's image comes
 * from the skin's back_button URL, and its tap calls _backHandler, which pops the stack.
 */
#include "shell/conveniences/BackItem.h"

#include <memory>
#include <string>

#include "foundation/AppDelegate.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/conveniences/NavigationItemCategory.h"

namespace shell::back_item {

namespace {

bool isRootOfItsStack(const ui::ViewController& controller) {
  auto nav = controller.navigationController();
  if (!nav || nav->viewControllers().empty()) return false;
  // Compares addresses with the stack's first controller. A controller with no navigation
  // controller counts as not root, so it still gets a button.
  return nav->viewControllers().front().get() == &controller;
}

std::string backButtonURL() {
  auto info = foundation::currentAppInfoModel();
  if (!info || !info->resModel()) return {};
  return info->resModel()->back_button().textOr("");
}

}  // namespace

void installBackItem(ui::ViewController& controller) {
  if (isRootOfItsStack(controller)) return;

  auto button = ui::Button::create(ui::Button::Type::Custom,
                                   ui::Rect(0, 0, kBackButtonSide, kBackButtonSide));
  button->setName("backButton");
  auto url = backButtonURL();
  // Without a skin URL the button has no image.
  if (!url.empty()) ui::ImageLoading::setImageForState(button, ui::ControlStateNormal, url);

  // The controller owns the button through its navigation item: hold it weakly.
  std::weak_ptr<ui::ViewController> weakController = controller.weak_from_this();
  // When the controller is not owned by a shared pointer, weak_from_this is empty and the tap does
  // nothing.
  button->addTarget(ui::ControlEventTouchUpInside, [weakController](ui::Control&) {
    if (auto c = weakController.lock()) _backHandler(*c);
  });

  auto item = ui::BarButtonItem::withCustomView(button);
  navigation_item_category::addLeftBarButtonItems(*controller.navigationItem(), {item});
}

void _backHandler(ui::ViewController& controller) {
  auto nav = controller.navigationController();
  // Checks again at tap time, because the stack may have changed since the button was added.
  if (!nav || isRootOfItsStack(controller)) return;
  nav->popViewControllerAnimated(true);
}

}  // namespace shell::back_item
