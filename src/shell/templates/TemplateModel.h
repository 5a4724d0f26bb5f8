#pragma once
// The template number of the portal description turned into concrete choices: the tab-bar
// controller and the more page of the tab shell, the colours of the search and messages
// pages, and the styling of the login and registration forms. Stateless: every answer is
// computed from the current description at the moment of the call.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"

namespace foundation {
class AppInfoModel;
}
namespace ui {
class Button;
class TabBarController;
class TableView;
class View;
class ViewController;
}  // namespace ui

namespace shell {

class TemplateModel {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;
  // Makes a template's own tab-bar controller (templates 2 and 3 show the more list themselves).
  using TabBarFactory = std::function<std::shared_ptr<ui::TabBarController>()>;
  // Makes a more page holding the given overflow pages as its `viewControllers`.
  using MorePageFactory = std::function<std::shared_ptr<ui::ViewController>(const Controllers& controllers)>;

  // A background: a colour, or a pattern tiled from an image (the template 1 search page).
  struct Background {
    std::optional<ui::Color> color;
    ui::ImagePtr patternImage;
    // Sets the view's background colour and, for a pattern, its background image.
    void applyTo(ui::View& view) const;
  };

  // The description's `templateUI` as an integer; 0 without a description or the field.
  static long long templateStype();

  // The tab-bar controller of the tab shell, coloured for the template.
  static std::shared_ptr<ui::TabBarController> tabBarControlerTemplate();
  // The more page for the overflow pages, with its "更多" tab item; nullptr (logged) while no
  // page factory serves the template.
  static std::shared_ptr<ui::ViewController> moreViewControllerWithControllers(const Controllers& controllers);
  // Hands the more list to a tab-bar controller that shows it itself (a MoreListTabBar);
  // any other controller is left alone.
  static void reloadCollectionViewWithTabBarController(const std::shared_ptr<ui::TabBarController>& tabBarController,
                                                       const Controllers& controllers);
  // Tells such a tab-bar controller that an overflow controller's tab bar item has changed.
  static void reloadCollectionItemWithTabBarController(const std::shared_ptr<ui::TabBarController>& tabBarController,
                                                       const std::shared_ptr<ui::ViewController>& controller);

  // Whether the description's `ismenubg` picks the template's own tab colours: only when it
  // is the number 0.
  static bool usesTemplateColours(const foundation::AppInfoModel* info);

  static Background searchBackgroundWithController(const ui::ViewController& controller);
  static ui::Color selectedButtonTitlteColor();
  static ui::Color searchPopViewIconColor();

  // Form styling of the login and registration screens.
  static void modifyTemplateWithView(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::Button>& button,
                                     const ui::Color& titleColor, ui::ViewController& controller);
  static void modifyMessageWithButton(ui::Button& button);
  // Template 4 (system version 7.0 or later): white normal-state titles for every tab item.
  static void modifyTabBarItemColor();
  // The title colour for the normal and the highlighted state.
  static void modifyTitleColorWithButton(ui::Button& button, const ui::Color& titleColor);
  // Clear backgrounds for the cells of section 0 that the table has.
  static void clearCellBackgroundColorWithView(ui::TableView& tableView);
  // The template image "login_bg" behind everything in the controller's view; the view clear.
  static void addBackgroundImageWithView(ui::View& view, ui::ViewController& controller);

  // Whether this build's application id is the one with the fixed white-on-cover tab look
  // ("vrk_coverTab", "vrk_TabBg"); the id is the build setting "coverTabAppId".
  static bool hasCoverTabLook();

  // Extension points filled by the template tab bars and the more pages at start-up.
  static void registerTabBarFactory(long long templateNumber, TabBarFactory factory);
  // The list more page used by every template without a page of its own.
  static void setMorePageFactory(MorePageFactory factory);
  // A template's own more page (template 4's grid).
  static void registerMorePageFactory(long long templateNumber, MorePageFactory factory);
  // Drops every registered factory (tests).
  static void resetFactories();

  // The device's system version (ui::Device) read as a number; the setter sets the device's.
  static double systemVersion();
  static void setSystemVersion(const std::string& version);
};

}  // namespace shell
