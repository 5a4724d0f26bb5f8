#pragma once
// The side menu of template 7: a member header (head image and a "登录" button that hides
// once a member has logged in) above one row per module of the portal description, each row
// belonging to the navigation controller of the same index in `viewControllers`. A row makes
// its module's page the content, except "一键拨号", which offers to dial.
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace shell {

class LeftTableViewController : public ui::ViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;
  static constexpr const char* kLoginNotification = "login_notification";
  static constexpr const char* kDialRowTitle = "一键拨号";
  static constexpr double kRowHeight = 44;

  ~LeftTableViewController() override;
  std::string kind() const override { return "LeftTableViewController"; }
  std::string describe() const override;

  // One navigation controller per module, in module order; set by the shell.
  const Controllers& viewControllers() const { return viewControllers_; }
  void setViewControllers(Controllers controllers) { viewControllers_ = std::move(controllers); }
  // A member picture in place of the head image, when set before the view loads.
  const ui::ImagePtr& userImg() const { return userImg_; }
  void setUserImg(ui::ImagePtr image) { userImg_ = std::move(image); }

  const std::shared_ptr<ui::TableView>& menuTableView() const { return menuTableView_; }
  const std::shared_ptr<ui::Button>& userLoginBtn() const { return userLoginBtn_; }
  const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
  const std::shared_ptr<ui::View>& headerView() const { return headerView_; }

  void viewDidLoad() override;
  // The rows are read again from the description each time the menu shows.
  void viewWillAppear(bool animated) override;
  void didReceiveMemoryWarning() override { ui::ViewController::didReceiveMemoryWarning(); }
  // "login_notification": hides "登录" once the session reports a member.
  void getLoginResult();
  // The "登录" button's action: the login screen on the current content's stack.
  void butClickLogin();

  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  void hideLoginButtonIfLoggedIn();

  Controllers viewControllers_;
  ui::ImagePtr userImg_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::ImageView> headImageView_;
  std::shared_ptr<ui::Button> userLoginBtn_;
  std::shared_ptr<ui::TableView> menuTableView_;
};

}  // namespace shell
