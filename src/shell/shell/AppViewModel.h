#pragma once
// The shell's view model: asks the backend for the portal description and turns it into
// the native shell (tab bar for every template but 7, side menu for 7) with one web page
// per module, then hands the finished root to the application delegate 3.0 s after the
// shell is complete. It lives for the whole run and serves the description to every screen.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/ShellViewModel.h"
#include "platform/base/DispatchGroup.h"
#include "platform/base/MainLoop.h"
#include "platform/net/Error.h"

namespace ui {
class IntroPager;
class SideMenuContainer;
class View;
}  // namespace ui

namespace shell {

class DefaultViewController;
class LeftTableViewController;

class AppViewModel : public foundation::ShellViewModel, public std::enable_shared_from_this<AppViewModel> {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;
  // How long after the shell is complete the root is handed over.
  static constexpr double kHandOverDelay = 3.0;
  // Tab icons are fetched before the shell shows; a dead icon host must not hold it back
  // for ever, so each download gives up after this long.
  static constexpr double kIconDownloadTimeout = 15.0;
  // The time-out in force (kIconDownloadTimeout unless changed, e.g. by tests).
  static double iconDownloadTimeout();
  static void setIconDownloadTimeout(double seconds);
  static constexpr int kSideMenuTemplate = 7;

  // Creation and init: the launch placeholder, then the description request.
  static std::shared_ptr<AppViewModel> create();
  // Makes create() the application delegate's way of making the shell's view model.
  static void registerWithAppDelegate();

  // ---- ShellViewModel
  std::shared_ptr<ui::ViewController> viewController() const override;
  void setFinishedBlock(FinishedBlock block) override { finishedBlock_ = std::move(block); }
  std::shared_ptr<foundation::AppInfoModel> appInfoModel() const override { return appInfoModel_; }
  std::shared_ptr<ui::TabBarController> tabBarController() const override { return tabBarController_; }

  // Stores the description, creates the share manager and builds the shell of its template.
  void setAppInfoModel(std::shared_ptr<foundation::AppInfoModel> model);
  void initView();
  void setTabBarBg();
  void setTabbarItems();
  void initSideMenu();
  // The reachability monitor's Wi-Fi answer; the monitor is never started, so no.
  bool isWIFI() const;
  // The update prompt for a newer application version (nothing in the system invokes it).
  void updateApp();

  const std::shared_ptr<DefaultViewController>& defaultViewController() const { return viewController_; }
  const FinishedBlock& finishedBlock() const { return finishedBlock_; }
  const std::shared_ptr<ui::SideMenuContainer>& sideMenuViewController() const { return sideMenuViewController_; }
  const std::shared_ptr<base::DispatchGroup>& group() const { return group_; }
  // The side menu of template 7 (null in the tab shell).
  const std::shared_ptr<LeftTableViewController>& menuViewController() const { return menu_; }
  // The overflow pages of the tab shell (modules past the tab limit), in module order.
  const Controllers& moreViewControllers() const { return moreList_; }
  // The intro pager put up when the shell was complete, if any.
  const std::shared_ptr<ui::IntroPager>& introPager() const { return introPager_; }
  // The shell is built (for the tab shell: every icon task finished and the tabs installed).
  bool isShellComplete() const { return shellComplete_; }
  // The root went to the finished block.
  bool isHandedOver() const { return handedOver_; }
  // The description request failed: the placeholder stays for the rest of the run.
  bool descriptionFailed() const { return descriptionFailed_; }
  // Why it failed: the request's error, or nothing when the answer held no description.
  const std::optional<net::Error>& descriptionError() const { return descriptionError_; }

 private:
  AppViewModel();
  void sendDescriptionRequest();
  // The shell is complete: the intro pages, then the hand-over kHandOverDelay later.
  void shellCompleted(const std::shared_ptr<ui::ViewController>& root, const std::shared_ptr<ui::View>& introRoot);

  std::shared_ptr<foundation::AppInfoModel> appInfoModel_;
  std::shared_ptr<ui::TabBarController> tabBarController_;
  std::shared_ptr<DefaultViewController> viewController_;
  std::shared_ptr<ui::SideMenuContainer> sideMenuViewController_;
  FinishedBlock finishedBlock_;
  std::shared_ptr<base::DispatchGroup> group_;
  std::shared_ptr<LeftTableViewController> menu_;
  Controllers moreList_;
  std::shared_ptr<ui::IntroPager> introPager_;
  bool shellComplete_ = false;
  bool handedOver_ = false;
  bool descriptionFailed_ = false;
  std::optional<net::Error> descriptionError_;
};

}  // namespace shell
