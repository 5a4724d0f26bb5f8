#pragma once
// The settings screen: change password, clear the caches, the portal's about, feedback and
// union-info pages, a log-out button for a logged-in member below the list, and the
// application's version. The page bridge opens it for its `setting` links.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/base/BaseTableViewController.h"

namespace foundation {
class ResponseModel;
}
namespace ui {
class Button;
class Label;
}  // namespace ui

namespace member {

class SettingViewController : public shell::BaseTableViewController {
 public:
  using LogoutBlock = std::function<void(const std::shared_ptr<foundation::ResponseModel>& response)>;

  static constexpr const char* kStoryboard = "Setting";
  static constexpr const char* kScene = "SettingViewController";
  static constexpr int kRowCount = 6;
  // Height taken from the table for the version label below it.
  static constexpr double kVersionAreaHeight = 128;

  // The "Setting" scene, with the table's light grey background.
  static std::shared_ptr<SettingViewController> init();
  // Makes the "Setting" scene known (the scene is built in code).
  static void registerScene();

  std::string kind() const override { return "SettingViewController"; }
  void viewDidLoad() override;

  const LogoutBlock& logoutBlock() const { return logoutBlock_; }
  void setLogoutBlock(LogoutBlock block) { logoutBlock_ = std::move(block); }
  const std::vector<std::string>& dataAry() const { return dataAry_; }

  // The page URL of a path format: the format filled with the backend root and the
  // application id, in that order.
  std::string requestWithURL(const std::string& format) const;
  std::shared_ptr<ui::View> logoutButton();
  void requestLogout(ui::Button& sender);
  void initVersionInfo();
  void setSecondTemplate();
  // The alert "缓存" and, on "是", the clearing itself.
  void clearCache();
  void clearAllCaches();

  // The static rows of the scene.
  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  // Which skin icon (index into the six icons, or -1 for none) and whether an arrow a row
  // shows in templates 2 and 3.
  static int iconIndexForRow(int row);
  static bool arrowForRow(int row);

  // Row titles, in row order.
  static const std::array<const char*, kRowCount>& rowTitles();
  const std::shared_ptr<ui::Button>& logoutButtonControl() const { return logoutButton_; }
  const std::shared_ptr<ui::Label>& versionLabel() const { return versionLabel_; }

 private:
  void pushPage(int index);
  std::vector<std::shared_ptr<ui::TableViewCell>>& cells();

  LogoutBlock logoutBlock_;
  std::vector<std::string> dataAry_;
  std::vector<std::shared_ptr<ui::TableViewCell>> cells_;
  std::shared_ptr<ui::Button> logoutButton_;
  std::shared_ptr<ui::Label> versionLabel_;
};

}  // namespace member
