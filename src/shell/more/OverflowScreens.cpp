#include "shell/more/OverflowScreens.h"

#include "shell/more/MoreTableViewController.h"
#include "shell/templates/FourthTemplateTabBar.h"
#include "shell/templates/SecondTemplateTabBar.h"
#include "shell/templates/TemplateModel.h"
#include "shell/templates/ThirdTemplateTabBar.h"

namespace shell::overflow_screens {

// Registers the factories `TemplateModel` uses for overflow: tab bar classes for templates 2 and
// 3, a grid page for template 4, and a plain list page as the default for any other template. Each
// page factory hands its page the overflow controllers it is given.
void registerAll() {
  TemplateModel::registerTabBarFactory(2, [] { return std::make_shared<SecondTemplateTabBar>(); });
  TemplateModel::registerTabBarFactory(3, [] { return std::make_shared<ThirdTemplateTabBar>(); });
  TemplateModel::registerMorePageFactory(4, [](const TemplateModel::Controllers& controllers) {
    auto page = std::make_shared<FourthTemplateTabBar>();
    page->setViewControllers(controllers);
    return page;
  });
  TemplateModel::setMorePageFactory([](const TemplateModel::Controllers& controllers) {
    auto page = MoreTableViewController::initWithStyle(ui::TableView::Style::Plain);
    page->setViewControllers(controllers);
    return page;
  });
}

}  // namespace shell::overflow_screens
