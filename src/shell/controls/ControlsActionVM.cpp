/*
 * Dispatches a tapped item's href on its page according to the href's type. URL and script actions
 * go straight to the page. Native actions are looked up by identifier in the table that nativeMap
 * builds afresh on each call. The side menu is handled as a special case, and every other entry
 * names a screen class that ScreenRegistry resolves.
 */
#include "shell/controls/ControlsActionVM.h"

#include "foundation/models/HerfModel.h"
#include "platform/base/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/web/WebView.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

namespace {

// The href type values that controlsActionWithController switches on.
constexpr std::uint64_t kOpenURL = 1;
constexpr std::uint64_t kRunScript = 2;
constexpr std::uint64_t kNative = 3;

}  // namespace

std::vector<std::map<std::string, std::string>> ControlsActionVM::nativeMap() {
  return {
      {{kIdentifier, "search"}, {kControllerClass, ScreenRegistry::kSearchViewController}},
      {{kIdentifier, "login"}, {kControllerClass, ScreenRegistry::kUserLoginViewController}},
      {{kIdentifier, kSlideMenu}, {kControllerClass, ""}},
  };
}

void ControlsActionVM::pushPage(UIWebViewController& controller, const std::string& url) {
  auto nav = controller.navigationController();
  // Without a navigation controller nothing can be pushed, so the call only logs a warning.
  if (!nav) {
    base::log::warn("a page outside a navigation controller cannot open another page");
    return;
  }
  auto page = LevelOneViewController::initWithURLRequest(web::WebView::requestWithURL(url));
  page->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(page, true);
}

void ControlsActionVM::controlsActionWithController(const std::shared_ptr<UIWebViewController>& controller,
                                                    const std::shared_ptr<foundation::HerfModel>& href) {
  // A null page or href, or an href with no action text, ends the call with no effect.
  if (!controller || !href) return;
  auto action = href->action().text();
  switch (href->type()) {
    case kOpenURL:
      if (action) pushPage(*controller, *action);
      return;
    case kRunScript:
      if (action) controller->loadJavaScriptFromString(*action);
      return;
    case kNative: {
      if (!action) return;
      for (const auto& entry : nativeMap()) {
        if (entry.at(kIdentifier) != *action) continue;
        // The side-menu entry carries an empty class name, so it has to be caught here, before the
        // registry lookup.
        if (*action == kSlideMenu) {
          ui::SideMenuContainer::sharedInstance()->presentLeftMenuViewController();
          return;
        }
        auto screen = ScreenRegistry::shared().screenWithClassName(entry.at(kControllerClass));
        auto nav = controller->navigationController();
        // An unknown class name, or a page outside any navigation controller, leaves the tap with
        // no effect.
        if (screen && nav) nav->pushViewController(screen, true);
        return;
      }
      // An identifier that is not in the table does nothing.
      return;
    }
    default:
      return;
  }
}

}  // namespace shell
