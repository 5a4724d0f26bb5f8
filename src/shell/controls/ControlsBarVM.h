#pragma once
// Installs one control bar that the backend describes for a page: a top bar on the page's
// navigation bar, a bottom bar handed to the page to lay out under its web view.
#include <memory>

#include "foundation/models/ControlsBarModel.h"

namespace shell {

class UIWebViewController;

class ControlsBarVM {
 public:
  ControlsBarVM(std::shared_ptr<foundation::ControlsBarModel> bar,
                std::shared_ptr<UIWebViewController> actionController);
  static std::shared_ptr<ControlsBarVM> initWithBar(std::shared_ptr<foundation::ControlsBarModel> bar,
                                                    std::shared_ptr<UIWebViewController> actionController);

  // Puts the bar on its page; a bar of an unknown position, or whose page is gone, does nothing.
  void installControlsBar();

  const std::shared_ptr<foundation::ControlsBarModel>& bar() const { return bar_; }
  // The page the bar's actions act on; held weakly so that a bar never keeps its page alive.
  std::shared_ptr<UIWebViewController> actionController() const { return actionController_.lock(); }

 private:
  std::shared_ptr<foundation::ControlsBarModel> bar_;
  std::weak_ptr<UIWebViewController> actionController_;
};

}  // namespace shell
