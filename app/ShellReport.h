#pragma once
// A short account of what the window shows, printed above the full tree dump: the shell's
// kind, its tabs or menu rows (title, icon loaded or not), the current page (URL, title,
// bars), and the alerts and overlays on screen.
#include <memory>
#include <string>

namespace ui {
class NavigationController;
class Window;
}  // namespace ui
namespace shell {
class UIWebViewController;
}
namespace web {
class WebView;
}

namespace app {

std::string shellReport(const std::shared_ptr<ui::Window>& window);
// The navigation controller whose page the user sees now (the selected tab's, the side
// menu's content), or null.
std::shared_ptr<ui::NavigationController> currentNavigationController(const std::shared_ptr<ui::Window>& window);
// The web page the user sees now, or null.
std::shared_ptr<shell::UIWebViewController> currentWebPage(const std::shared_ptr<ui::Window>& window);
// The web view of the page the user sees now: a web page's, or the first one shown by a native
// page (search, messages); null when there is none.
std::shared_ptr<web::WebView> currentWebView(const std::shared_ptr<ui::Window>& window);

}  // namespace app
