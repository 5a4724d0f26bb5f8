/*
 * Shows `viewControllers_` as one section of subtitle cells, each with the entry's tab item image
 * and title. A selected row is passed on, with the same list and this page's navigation
 * controller, to `MoreManager`. The row count is read from the list each time the table asks.
 */
#include "shell/more/MoreTableViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "shell/more/MoreManager.h"

namespace shell {

namespace {

const char* const kCellIdentifier = "cell";

}  // namespace

std::shared_ptr<MoreTableViewController> MoreTableViewController::initWithStyle(ui::TableView::Style style) {
  return std::make_shared<MoreTableViewController>(style);
}

void MoreTableViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  setTitle("更多");
}

int MoreTableViewController::numberOfRowsInSection(ui::TableView& table, int section) {
  return static_cast<int>(viewControllers_.size());
}

std::shared_ptr<ui::TableViewCell> MoreTableViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  // Cells are reused under one identifier. The image and text are set on every call, so a reused
  // cell keeps nothing of its earlier row.
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, kCellIdentifier);
  std::shared_ptr<ui::ViewController> entry;
  // A row outside the list gives a blank cell rather than failing.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(viewControllers_.size()))
    entry = viewControllers_[static_cast<std::size_t>(indexPath.row)];
  // An icon that has not arrived yet leaves the row without one until it is drawn again.
  auto item = entry ? entry->tabBarItem() : nullptr;
  cell->imageView()->setImage(item ? item->image() : nullptr);
  cell->textLabel()->setText(entry ? entry->title() : std::string());
  return cell;
}

void MoreTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
  // The navigation controller may be null. `MoreManager` logs and ignores that, except for a tel
  // entry, which is still offered.
  MoreManager::pushWithControllers(viewControllers_, navigationController(), indexPath);
}

}  // namespace shell
