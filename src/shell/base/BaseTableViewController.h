#pragma once
// The base of the application's table screens (settings, registration, password change):
// the template 2 background picture behind a clear table, and the common back button.
#include "platform/ui/TableViewController.h"

namespace shell {

class BaseTableViewController : public ui::TableViewController {
 public:
  explicit BaseTableViewController(ui::TableView::Style style = ui::TableView::Style::Plain)
      : ui::TableViewController(style) {}

  std::string kind() const override { return "BaseTableViewController"; }
  void viewDidLoad() override;
};

}  // namespace shell
