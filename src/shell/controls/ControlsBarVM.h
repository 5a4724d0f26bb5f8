#pragma once
// Installs one control bar that the backend describes for a page: a top bar on the page's
// navigation bar, a bottom bar handed to the page to lay out under its web view.
#include <memory>

#include "foundation/models/ControlsBarModel.h"

namespace shell {

class UIWebViewController;

class ControlsBarVM : public std::enable_shared_from_this<ControlsBarVM> {
 public:
  static constexpr const char* kBackImageName = "nav_back";

  ControlsBarVM(std::shared_ptr<foundation::ControlsBarModel> bar,
                std::shared_ptr<UIWebViewController> actionController);
  static std::shared_ptr<ControlsBarVM> initWithBar(std::shared_ptr<foundation::ControlsBarModel> bar,
                                                    std::shared_ptr<UIWebViewController> actionController);

  // Puts the bar on its page. A top bar sets the navigation bar's background image, the
  // title or centre button, the left items (with a back button above the stack's root) and
  // the right items; a bottom bar becomes the page's bottom bar view. A bar of another
  // position, or whose page is gone, does nothing.
  void installControlsBar();

  const std::shared_ptr<foundation::ControlsBarModel>& bar() const { return bar_; }
  const std::shared_ptr<foundation::ControlsBarModel>& barModel() const { return bar_; }
  // The page the bar's actions act on; held weakly so that a bar never keeps its page alive.
  std::shared_ptr<UIWebViewController> actionController() const { return actionController_.lock(); }
  std::shared_ptr<UIWebViewController> webViewController() const { return actionController_.lock(); }

 private:
  void installTopBar(const std::shared_ptr<UIWebViewController>& page);
  void installBackground(const std::shared_ptr<UIWebViewController>& page);
  void installTitle(const std::shared_ptr<UIWebViewController>& page);
  void installLeftItems(const std::shared_ptr<UIWebViewController>& page);
  void installRightItems(const std::shared_ptr<UIWebViewController>& page);

  std::shared_ptr<foundation::ControlsBarModel> bar_;
  std::weak_ptr<UIWebViewController> actionController_;
};

}  // namespace shell
