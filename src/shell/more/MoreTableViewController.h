#pragma once
// The plain list of overflow modules (every template but 4): one subtitle row per entry with
// its icon and title; a pick opens the entry through MoreManager.
#include <memory>
#include <vector>

#include "platform/ui/TableViewController.h"

namespace shell {

class MoreTableViewController : public ui::TableViewController {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;

  explicit MoreTableViewController(ui::TableView::Style style = ui::TableView::Style::Plain)
      : ui::TableViewController(style) {}
  static std::shared_ptr<MoreTableViewController> initWithStyle(ui::TableView::Style style);

  std::string kind() const override { return "MoreTableViewController"; }

  const Controllers& viewControllers() const { return viewControllers_; }
  void setViewControllers(Controllers controllers) { viewControllers_ = std::move(controllers); }

  void viewDidLoad() override;
  int numberOfSectionsInTableView(ui::TableView& table) override { return 1; }
  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

 private:
  Controllers viewControllers_;
};

}  // namespace shell
