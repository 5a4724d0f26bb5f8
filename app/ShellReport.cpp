/*
 * Builds the text summary printed above the tree. It gives the shell's kind with its tabs or menu
 * rows, then the member, the current page with its URL, bars and any load error, then the share
 * sheet and the shares so far, the alerts and the payment report, in that order. The current*
 * functions find the page the user sees by unwrapping the root view controller (a tab bar's
 * selected controller or a side menu's content) down to a navigation controller. The shell
 * commands use them as well. Lines carrying outside text go through shown(), which masks them and
 * ends each with a single newline.
 */
#include "app/ShellReport.h"

#include <algorithm>

#include "app/PaymentReport.h"
#include "foundation/AppDelegate.h"
#include "foundation/UserController.h"
#include "foundation/models/AppInfoModel.h"
#include "platform/base/Log.h"
#include "platform/services/ShareClient.h"
#include "platform/store/ObjectCache.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Driver.h"
#include "platform/ui/TreeDump.h"
#include "platform/ui/Window.h"
#include "shell/shell/AppViewModel.h"
#include "shell/shell/LeftTableViewController.h"
#include "shell/web/RootWebViewController.h"
#include "shell/web/ReloadView.h"
#include "shell/web/UIWebViewController.h"

namespace app {

namespace {

// More-list entries the summary lists; the rest are counted.
constexpr std::size_t kMoreEntriesShown = 20;

// One line of the report: outside text in it masked and unable to break the line.
std::string shown(const std::string& line) { return base::log::shownLine(line) + "\n"; }

std::string memberLine() {
  // A logged-in member with an empty account name gets the plain "logged in" line, with nothing to
  // mask.
  if (!foundation::UserController::isLogin()) return "member: not logged in\n";
  const std::string& name = foundation::UserController::sharedUserController().accountName();
  return name.empty() ? "member: logged in\n" : shown("member: logged in as " + name);
}

// The title a page shows (module pages keep it in a label of their own).
std::string pageTitle(const std::shared_ptr<ui::ViewController>& vc) {
  // A root web page's titleAbout wins when it is not empty. Otherwise the controller's own title
  // is used, and a null controller gives an empty title.
  if (auto root = std::dynamic_pointer_cast<shell::RootWebViewController>(vc); root && !root->titleAbout().empty())
    return root->titleAbout();
  return vc ? vc->title() : std::string();
}

// The title is looked for in order: the tab bar item's title, the page's title, then the title of
// the first page of a navigation controller. Its line reads like ""Home" icon=none".
std::string itemLine(const std::shared_ptr<ui::ViewController>& vc) {
  if (!vc) return "-";
  auto item = vc->tabBarItem();
  std::string title = item ? item->title() : std::string();
  if (title.empty()) title = pageTitle(vc);
  if (title.empty())
    if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc); nav && !nav->viewControllers().empty())
      title = pageTitle(nav->viewControllers().front());
  return "\"" + title + "\" icon=" + (item && item->image() ? "loaded" : "none");
}

// A side-menu row: the module's title, and whether its icon has been fetched into the cache.
std::string rowLine(const foundation::ModulesInfoModel& module) {
  // The module's icon text is the cache key. An empty key skips the lookup, and only non-empty
  // cached bytes count as loaded.
  const std::string icon = module.icon().text().value_or(std::string());
  auto bytes = icon.empty() ? std::nullopt : store::ObjectCache::shared().objectForKey(icon);
  return "\"" + module.text().description() + "\" icon=" + (bytes && !bytes->empty() ? "loaded" : "none");
}

// The items a user can see and tap (fixed spaces left out).
std::string barItems(const ui::NavigationItem::Items& items) {
  std::string out;
  for (const auto& item : items) {
    // Null entries are skipped along with fixed spaces, so "[]" means nothing a user can tap.
    if (!item || item->systemItem() == ui::BarButtonItem::SystemItem::FixedSpace) continue;
    out += (out.empty() ? "" : ", ") + item->describe();
  }
  return "[" + out + "]";
}

// The page's bottom bar as a person sees it: named only once it is laid out on the page.
std::string bottomBarLine(const shell::UIWebViewController& page) {
  const auto& bar = page.bottomBar();
  if (!bar) return "none";
  // A bar that exists but is not yet in a superview or not installed is reported as coming. A bar
  // that is hidden, or laid out with zero or negative height, is reported as not shown with that
  // reason.
  if (!bar->superview() || !page.isInstallBottomBar())
    return "none shown (a " + bar->kind() + " comes when the page next appears)";
  if (bar->isHidden() || bar->frame().size.height <= 0) return "none shown (a " + bar->kind() + " laid out 0 high)";
  return bar->kind();
}

}  // namespace

std::shared_ptr<ui::NavigationController> currentNavigationController(const std::shared_ptr<ui::Window>& window) {
  if (!window) return nullptr;
  std::shared_ptr<ui::ViewController> vc = window->rootViewController();
  // Only one container level is unwrapped. A root that is itself a navigation controller is
  // returned as it is, and anything else gives null.
  if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(vc)) vc = tabs->selectedViewController();
  else if (auto menu = std::dynamic_pointer_cast<ui::SideMenuContainer>(vc)) vc = menu->contentViewController();
  return std::dynamic_pointer_cast<ui::NavigationController>(vc);
}

std::shared_ptr<shell::UIWebViewController> currentWebPage(const std::shared_ptr<ui::Window>& window) {
  auto nav = currentNavigationController(window);
  if (!nav) return nullptr;
  // Null when the top page of that stack is not a UIWebViewController.
  return std::dynamic_pointer_cast<shell::UIWebViewController>(nav->topViewController());
}

std::shared_ptr<web::WebView> currentWebView(const std::shared_ptr<ui::Window>& window) {
  // A web page's own web view comes first. Otherwise the loaded view of the top controller is
  // searched for its first WebView, and a controller whose view is not loaded gives null instead
  // of being searched.
  if (auto page = currentWebPage(window)) return page->webView();
  auto nav = currentNavigationController(window);
  auto top = nav ? nav->topViewController() : nullptr;
  if (!top || !top->isViewLoaded()) return nullptr;
  return ui::Driver::findFirst<web::WebView>(*top->view());
}

std::string shellReport(const std::shared_ptr<ui::Window>& window) {
  std::string out;
  if (!window) return "no window\n";
  auto root = window->rootViewController();
  auto delegate = foundation::AppDelegate::shared();
  // Without the AppViewModel the more entries are left out, and the menu rows fall back to their
  // controllers' item lines.
  auto model = delegate ? std::dynamic_pointer_cast<shell::AppViewModel>(delegate->appViewModel()) : nullptr;

  if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(root)) {
    out += shown("shell: tab bar (" + tabs->kind() + "), " + std::to_string(tabs->viewControllers().size()) + " tabs");
    for (std::size_t i = 0; i < tabs->viewControllers().size(); ++i)
      out += shown("  tab " + std::to_string(i) + (static_cast<int>(i) == tabs->selectedIndex() ? " *" : "") + " " +
                   itemLine(tabs->viewControllers()[i]));
    if (model) {
      // A portal of a thousand modules would bury the rest of the report: a screenful is listed.
      const auto& more = model->moreViewControllers();
      // At most kMoreEntriesShown entries are listed. 1000 entries show 20, then "… and 980 more
      // entries".
      const std::size_t listed = std::min(more.size(), kMoreEntriesShown);
      for (std::size_t i = 0; i < listed; ++i) out += shown("  more: " + itemLine(more[i]));
      if (more.size() > listed) out += "  more: … and " + std::to_string(more.size() - listed) + " more entries\n";
    }
  } else if (auto container = std::dynamic_pointer_cast<ui::SideMenuContainer>(root)) {
    auto menu = std::dynamic_pointer_cast<shell::LeftTableViewController>(container->leftMenuViewController());
    // A left menu of another type is reported as having zero rows.
    const auto rows = menu ? menu->viewControllers() : shell::LeftTableViewController::Controllers{};
    out += shown("shell: side menu, " + std::to_string(rows.size()) + " rows" +
                 (container->isLeftMenuVisible() ? ", menu shown" : ""));
    auto info = model ? model->appInfoModel() : nullptr;
    const auto* modules = info && info->modulesAry() ? &*info->modulesAry() : nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // A row uses its module's title and icon when the portal description has a non-null module
      // at that index. Otherwise it uses its controller's item line. The row showing as content is
      // marked "*".
      const bool hasModule = modules && i < modules->size() && (*modules)[i];
      out += shown("  row " + std::to_string(i) + (rows[i] == container->contentViewController() ? " *" : "") + " " +
                   (hasModule ? rowLine(*(*modules)[i]) : itemLine(rows[i])));
    }
  } else {
    // Neither shell is up: the root's kind is named, or "none" when there is no root.
    out += shown("shell: " + (root ? root->kind() : std::string("none")) + " (placeholder)");
  }

  out += memberLine();
  if (auto page = currentWebPage(window)) {
    // The URL comes from the web view when it has one, then from the page's request, and is "-"
    // when neither exists. The title is empty without a web view.
    auto web = page->existingWebView();
    // The page URL carries the member's session: shown masked, as in the logs.
    out += shown("page: " + page->kind() + " url=" +
                 base::log::redactQuery(web && !web->currentURL().empty() ? web->currentURL()
                                        : page->request()                ? page->request()->url
                                                                         : std::string("-")) +
                 " title=\"" + (web ? web->title() : std::string()) + "\"" +
                 (web && web->isLoading() ? " loading" : ""));
    auto item = page->navigationItem();
    out += shown("  top bar: left=" + barItems(item->leftBarButtonItems()) +
                 " right=" + barItems(item->rightBarButtonItems()));
    out += shown("  bottom bar: " + bottomBarLine(*page));
    // The tap-to-reload cover says only "点击刷新": the report says why it is there.
    if (page->reloadView() && !page->reloadView()->isHidden() && page->loadError())
      out += shown("  load failed: " + page->loadError()->message + " (" + std::to_string(page->loadError()->code) + ")");
  } else if (auto web = currentWebView(window)) {
    // A native page with a web view of its own: its URL, secrets masked.
    out += shown("page: " + currentNavigationController(window)->topViewController()->kind() + " url=" + web->describe());
  }
  if (auto sheet = services::ShareClient::shared().showingSheet()) {
    std::string platforms;
    for (const auto& p : sheet->platforms) platforms += (platforms.empty() ? "" : ", ") + p;
    out += shown("share sheet: over " + sheet->controller + " text=\"" + sheet->text + "\" image=" +
                 (sheet->hasImage ? "yes" : "no") + " platforms=[" + platforms + "]");
  }
  // The shares are counted, and only the last one is described.
  if (const auto shares = services::ShareClient::shared().shares(); !shares.empty()) {
    const auto& last = shares.back();
    out += shown("shared: " + std::to_string(shares.size()) + ", the last to " + last.platform + " text=\"" +
                 last.text + "\" image=" + (last.hasImage ? "yes" : "no"));
  }
  const std::string alerts = ui::dumpAlerts(1);
  // The "alerts:" heading appears only when dumpAlerts returns something.
  if (!alerts.empty()) out += "alerts:\n" + alerts;
  out += paymentReport();
  return out;
}

}  // namespace app
