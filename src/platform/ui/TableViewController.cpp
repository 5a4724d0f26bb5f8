/*
 * Creates a screen-sized table that uses the controller itself as data source and delegate, and
 * reloads it once, on the first viewWillAppear.
 */
#include "platform/ui/TableViewController.h"

#include "platform/ui/Screen.h"

namespace ui {

void TableViewController::loadView() {
  auto table = std::make_shared<TableView>(Screen::main().bounds(), style_);
  table->setDataSource(sharedAs<TableViewDataSource>());
  table->setDelegate(sharedAs<TableViewDelegate>());
  setView(table);
}

// Empty when the view is not a TableView.
std::shared_ptr<TableView> TableViewController::tableView() { return std::dynamic_pointer_cast<TableView>(view()); }

void TableViewController::viewWillAppear(bool animated) {
  if (!reloadedOnce_) {
    reloadedOnce_ = true;
    if (auto table = tableView()) table->reloadData();
  }
}

}  // namespace ui
