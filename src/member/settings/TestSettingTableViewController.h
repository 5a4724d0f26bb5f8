#pragma once
// The tester's environment screen: pick one of three backend roots (production and two test
// servers) and type an application id; "完成" caches both and ends the process, so that the
// application is started again on the new backend.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewController.h"

namespace ui {
class TextField;
}

namespace member {

class TestSettingTableViewController : public ui::TableViewController {
 public:
  // Ends the process with a status (the default ends it at once; tests put their own here).
  using ExitHandler = std::function<void(int status)>;
  static void setExitHandler(ExitHandler handler);
  static void resetExitHandler();

  TestSettingTableViewController() : ui::TableViewController(ui::TableView::Style::Plain) {}

  std::string kind() const override { return "TestSettingTableViewController"; }
  void viewDidLoad() override;

  // The root of a row (0 production, 1 test on port 8900, 2 test on port 2000), else nothing.
  std::optional<std::string> valueToURL(int row) const;
  // "0", "1" or "2" for a root equal to one of the three, else nothing.
  std::optional<std::string> URLToValue(const std::string& root) const;
  // The navigation bar's "完成".
  void done();

  int numberOfSectionsInTableView(ui::TableView& table) override;
  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  std::optional<std::string> titleForHeaderInSection(ui::TableView& table, int section) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

  const std::vector<std::map<std::string, std::string>>& dataAry() const { return dataAry_; }
  const std::vector<ui::IndexPath>& selectedAry() const { return selectedAry_; }
  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }

 private:
  std::vector<std::map<std::string, std::string>> dataAry_;
  std::vector<std::string> sectionAry_;
  std::vector<ui::IndexPath> selectedAry_;
  std::shared_ptr<ui::TextField> textField_;
  std::vector<std::string> roots_;
};

// The environment screen, ready to push (the login screen's testSetting uses it).
std::shared_ptr<ui::ViewController> makeEnvironmentSettingsScreen();

}  // namespace member
