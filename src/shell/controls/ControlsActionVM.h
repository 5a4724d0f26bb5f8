#pragma once
// What a tap on a top-bar item does: open a URL in a new page, run script in the page, or a
// native action from the fixed table of native actions.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace foundation {
class HerfModel;
}

namespace shell {

class UIWebViewController;

class ControlsActionVM {
 public:
  static constexpr const char* kIdentifier = "identifier";
  static constexpr const char* kControllerClass = "controllerClass";
  static constexpr const char* kSlideMenu = "slideMenu";

  // The native actions, new on every call: "search", "login" and "slideMenu" with the class
  // of the screen each pushes ("" for the side menu, which is presented instead).
  static std::vector<std::map<std::string, std::string>> nativeMap();

  // Runs the action on the page: type 1 pushes a new page for the URL, type 2 runs the script
  // in the page, type 3 looks the identifier up in nativeMap(). Anything else does nothing.
  static void controlsActionWithController(const std::shared_ptr<UIWebViewController>& controller,
                                           const std::shared_ptr<foundation::HerfModel>& href);

  // Pushes a new LevelOneViewController for `url` on the page's navigation controller, with
  // the tab bar hidden while it shows.
  static void pushPage(UIWebViewController& controller, const std::string& url);
};

}  // namespace shell
