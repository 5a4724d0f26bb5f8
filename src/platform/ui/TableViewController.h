#pragma once
// A controller whose view is a table view, which it serves as data source and delegate.
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  explicit TableViewController(TableView::Style style = TableView::Style::Plain) : style_(style) {}

  TableView::Style tableStyle() const { return style_; }
  // The table view (loads the view).
  std::shared_ptr<TableView> tableView();
  void loadView() override;
  // Reloads the table the first time it appears (as the platform does).
  void viewWillAppear(bool animated) override;

  int numberOfRowsInSection(TableView& table, int section) override { return 0; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
    return nullptr;
  }

 private:
  TableView::Style style_;
  bool reloadedOnce_ = false;
};

}  // namespace ui
