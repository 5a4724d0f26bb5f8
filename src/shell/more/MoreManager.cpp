/*
 * Turns a pick in an overflow list into an action. The entry's request URL decides whether to
 * offer a call, its controller type whether to open messages, and otherwise the entry itself is
 * shown on the given stack. The checks run in that order, so a tel entry is offered even without a
 * navigation controller. Messages need a login. The login screen is pushed with a callback that
 * pops back to the screen beneath it when the login reports back.
 */
#include "shell/more/MoreManager.h"

#include "foundation/UserController.h"
#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/conveniences/ControllerType.h"
#include "shell/more/DialAlert.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

namespace {

const char* const kMessageType = "message";

std::string requestURLOf(const ui::ViewController& entry) {
  auto* page = dynamic_cast<const UIWebViewController*>(&entry);
  // Entries that are not web pages, or have no request, give an empty URL, which never counts as
  // tel.
  if (!page || !page->request()) return {};
  return page->request()->url;
}

// Only a lowercase "tel:" at the very start counts, matching the exact scheme `numberOfTelURL`
// requires.
bool isTelURL(const std::string& url) { return url.rfind("tel:", 0) == 0; }

void openMessages(const std::shared_ptr<ui::NavigationController>& nav) {
  auto& registry = ScreenRegistry::shared();
  if (foundation::UserController::isLogin()) {
    auto messages = registry.messageScreen();
    if (!messages) return;  // the registry has logged it
    messages->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(messages, true);
    return;
  }
  // Log in first; afterwards the member is back on the list and picks the entry again.
  auto holder = std::make_shared<std::weak_ptr<ui::ViewController>>();
  auto login = registry.loginScreen([holder](const nlohmann::json&) {
    auto screen = holder->lock();
    if (!screen) return;
    auto own = screen->navigationController();
    if (!own) return;
    // Back to where the entry was picked, also when the login screen has opened more on top.
    const auto& stack = own->viewControllers();
    // The loop starts at 1 because there must be a screen beneath. For a stack of [list, login,
    // more], popping to list also removes what the login opened. A login screen at the root, or
    // not on the stack, does nothing.
    for (std::size_t i = 1; i < stack.size(); ++i)
      if (stack[i] == screen) {
        own->popToViewController(stack[i - 1], true);
        return;
      }
  });
  if (!login) return;
  *holder = login;
  nav->pushViewController(login, true);
}

void openPage(const std::shared_ptr<ui::ViewController>& entry, const std::shared_ptr<ui::NavigationController>& nav) {
  // The overlays can offer a page that is already on a stack: never push it twice.
  if (auto owner = entry->navigationController()) {
    // An entry already on this stack is shown again by popping to it, with no second push.
    if (owner == nav) {
      nav->popToViewController(entry, true);
    } else {
      base::log::info("more: \"{}\" is already open on another tab", entry->title());
    }
    return;
  }
  // An entry with a parent but no navigation controller sits in some other container and is left
  // there.
  if (entry->parentPtr()) {
    base::log::info("more: \"{}\" is already shown elsewhere", entry->title());
    return;
  }
  entry->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(entry, true);
}

}  // namespace

void MoreManager::pushWithControllers(const Controllers& controllers,
                                      const std::shared_ptr<ui::NavigationController>& navigationController,
                                      const ui::IndexPath& indexPath) {
  // The row must lie inside the list and hold an entry; anything else is logged and ignored.
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(controllers.size()) || !controllers[indexPath.row]) {
    base::log::warn("more: no entry at row {}", indexPath.row);
    return;
  }
  const auto& entry = controllers[static_cast<std::size_t>(indexPath.row)];
  const std::string url = requestURLOf(*entry);
  if (isTelURL(url)) {
    dial_alert::showForURL(url);
    return;
  }
  if (!navigationController) {
    base::log::warn("more: no navigation controller to open \"{}\" on", entry->title());
    return;
  }
  if (controller_type::controllerType(*entry) == std::optional<std::string>(kMessageType)) {
    openMessages(navigationController);
    return;
  }
  openPage(entry, navigationController);
}

}  // namespace shell
