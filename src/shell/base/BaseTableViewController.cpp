/*
 * Adds two things to the platform's viewDidLoad: the template-2 background picture seen through a
 * clear table, then the shared back item.
 */
#include "shell/base/BaseTableViewController.h"

#include "platform/ui/ImageView.h"
#include "shell/conveniences/BackItem.h"
#include "shell/templates/TemplateModel.h"
#include "shell/templates/TemplateUI.h"

namespace shell {

void BaseTableViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  if (TemplateModel::templateStype() == 2) {
    auto table = tableView();
    table->setBackgroundView(std::make_shared<ui::ImageView>(TemplateUI::imageNamed("login_bg")));
    // Cleared so the picture behind the table shows.
    table->setBackgroundColor(ui::Color::clear());
  }
  back_item::installBackItem(*this);
}

}  // namespace shell
