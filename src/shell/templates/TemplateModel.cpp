/*
 * Chooses and styles the shell's tab bar controller and more page for the current portal template,
 * whose number comes from the app info's templateUI (0 with no info). Template code registers
 * factories per number in a mutex-guarded registry; lookups fall back to a plain
 * BaseTabBarController or the list more page. After building, the number and the description's
 * ismenubg decide the tints, title colour and selection indicator. The remaining static helpers
 * return or apply per-template colours and backgrounds, and only tab bars implementing
 * MoreListTabBar receive the overflow list.
 */
#include "shell/templates/TemplateModel.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "foundation/AppDelegate.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/base/BaseTabBarController.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/templates/MoreListTabBar.h"
#include "shell/templates/TemplateUI.h"

namespace shell {

namespace {

const char* const kMoreTitle = "更多";
// Colours of the templates' own tab looks (templates 5 and 6).
const char* const kTemplate5Tint = "#8a2121";
const char* const kTemplate6Tint = "#ff9a00";

ui::Color hex(const std::string& text) { return foundation::color_helpers::colorWithHexString(text); }

// Every read and write of these factories takes the mutex.
struct Registry {
  std::mutex mutex;
  std::map<long long, TemplateModel::TabBarFactory> tabBars;
  std::map<long long, TemplateModel::MorePageFactory> morePages;
  TemplateModel::MorePageFactory listMorePage;
};

Registry& registry() {
  // A function-local static, built once on first use with thread-safe initialisation.
  static Registry r;
  return r;
}

// Templates coloured from the description alone write the indicator URL to the log.
bool logsIndicatorURL(long long t) { return t < 1 || t > 6; }

void logIndicatorURL(const foundation::AppInfoModel* info) {
  base::log::info("menu_select_bg: {}", info ? info->menu_select_bg().description() : std::string());
}

// Sets the tab bar's selection indicator when the image at the URL arrives, on the controller
// it was asked for (if that still exists). An empty URL or a failed fetch sets nothing.
void setIndicatorFromURL(const std::shared_ptr<ui::TabBarController>& tabs, const json::Value& url) {
  std::weak_ptr<ui::TabBarController> weakTabs = tabs;
  // The callback holds the tab bar controller weakly, so a pending fetch never keeps it alive; a
  // null image changes nothing.
  url_image_cache::imageWithURLString(url, [weakTabs](const ui::ImagePtr& image) {
    auto target = weakTabs.lock();
    if (target && image) target->tabBar()->setSelectionIndicatorImage(image);
  });
}

void setTints(ui::TabBarController& tabs, const ui::Color& colour) {
  tabs.tabBar()->setSelectedImageTintColor(colour);
  tabs.tabBar()->setTintColor(colour);
}

void applyDescriptionColours(const std::shared_ptr<ui::TabBarController>& tabs,
                             const foundation::AppInfoModel* info) {
  if (!info) return;
  // Each colour applies only when its text is present; an absent one leaves the bar's current
  // colour.
  if (auto selected = info->menu_select_color().text()) setTints(*tabs, hex(*selected));
  if (auto normal = info->menu_default_color().text())
    tabs->tabBarItem()->setTitleColor(hex(*normal), ui::ControlStateNormal);
  // The indicator is requested whatever the colours held.
  setIndicatorFromURL(tabs, info->menu_select_bg());
}

json::Value skinBottomBackground(const foundation::AppInfoModel* info) {
  // No info or no skin model gives an empty value, which sets no indicator.
  if (!info || !info->resModel()) return {};
  return info->resModel()->bottom_bg();
}

}  // namespace

bool TemplateModel::usesTemplateColours(const foundation::AppInfoModel* info) {
  // Only the number 0: a text ("0" too), a fraction, a boolean, an object or none is not 0.
  return info && info->ismenubg().isNumber() && info->ismenubg().doubleValue() == 0;
}

void TemplateModel::Background::applyTo(ui::View& view) const {
  view.setBackgroundColor(color);
  if (patternImage) view.setBackgroundImage(patternImage);
}

long long TemplateModel::templateStype() {
  // With no info the template number is 0, which every switch below sends to its default branch.
  auto info = foundation::currentAppInfoModel();
  if (!info) return 0;
  return info->templateUI().integerValue();
}

bool TemplateModel::hasCoverTabLook() {
  // An empty build setting means the cover look never applies.
  auto id = foundation::BuildSettings::value("coverTabAppId");
  return !id.empty() && foundation::Config::sharedConfig().appid() == id;
}

std::shared_ptr<ui::TabBarController> TemplateModel::tabBarControlerTemplate() {
  if (hasCoverTabLook()) {
    // The template's own controller is made and coloured before the cover look replaces it;
    // of that work only its log line is seen, so only the log line is kept.
    if (logsIndicatorURL(templateStype())) logIndicatorURL(foundation::currentAppInfoModel().get());
    auto tabs = std::make_shared<BaseTabBarController>();
    // The cover look tints white and uses a named indicator image, ignoring the description's
    // colours.
    setTints(*tabs, ui::Color::whiteColor());
    tabs->tabBar()->setSelectionIndicatorImage(ui::Image::named("vrk_coverTab"));
    return tabs;
  }

  const long long t = templateStype();
  // The factory is copied out under the lock and called after it is released, so a factory may
  // itself register without deadlocking.
  TabBarFactory factory;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.tabBars.find(t); it != r.tabBars.end()) factory = it->second;
  }
  std::shared_ptr<ui::TabBarController> tabs = factory ? factory() : nullptr;
  // No factory, or one that returns null, gives a plain BaseTabBarController.
  if (!tabs) tabs = std::make_shared<BaseTabBarController>();

  auto infoPtr = foundation::currentAppInfoModel();
  const auto* info = infoPtr.get();
  switch (t) {
    case 1:
    case 2:
    case 3:  // templates 2 and 3 colour their own bars
      break;
    case 4:
      // Template 4 with template colours keeps the bar's tints and takes only the skin's bottom_bg
      // as indicator.
      if (usesTemplateColours(info))
        setIndicatorFromURL(tabs, skinBottomBackground(info));
      else
        applyDescriptionColours(tabs, info);
      break;
    case 5:
    case 6:
      if (usesTemplateColours(info)) {
        // Template colours for 5 and 6: the template's fixed tint plus the skin's bottom_bg as
        // indicator.
        setTints(*tabs, hex(t == 5 ? kTemplate5Tint : kTemplate6Tint));
        setIndicatorFromURL(tabs, skinBottomBackground(info));
      } else {
        applyDescriptionColours(tabs, info);
      }
      break;
    default:
      // Templates 0, 7 and above, and negatives log the indicator URL before the description's
      // colours apply.
      logIndicatorURL(info);
      applyDescriptionColours(tabs, info);
      break;
  }
  return tabs;
}

std::shared_ptr<ui::ViewController> TemplateModel::moreViewControllerWithControllers(const Controllers& controllers) {
  auto icon = TemplateUI::imageNamed("ic_all");
  const long long t = templateStype();

  MorePageFactory factory;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.morePages.find(t); it != r.morePages.end()) factory = it->second;
    // A template without its own more page falls back to the list page.
    if (!factory) factory = r.listMorePage;
  }
  // With neither factory set there is no more page, and callers get null.
  if (!factory) {
    base::log::warn("no more page is registered for template {}", t);
    return nullptr;
  }
  auto page = factory(controllers);
  if (!page) return nullptr;

  std::shared_ptr<ui::TabBarItem> item;
  switch (t) {
    case 4: {
      // Template 4 also sets the appearance's normal tab title colour to white on system 7.0 and
      // later.
      modifyTabBarItemColor();
      auto image = icon;
      // On system 7.0 and later the icon keeps its own colours instead of being tinted; with no
      // icon the item has none.
      if (icon && systemVersion() >= 7.0) image = icon->withRenderingMode(ui::RenderingMode::AlwaysOriginal);
      item = std::make_shared<ui::TabBarItem>(kMoreTitle, image, 0);
      break;
    }
    case 5:
    case 6:
      // Templates 5 and 6 get a selected image: the same icon tinted their fixed colour.
      item = std::make_shared<ui::TabBarItem>(
          kMoreTitle, icon, image_category::imageWithTintColor(icon, hex(t == 5 ? kTemplate5Tint : kTemplate6Tint)));
      break;
    default:
      item = std::make_shared<ui::TabBarItem>(kMoreTitle, icon, 0);
      break;
  }
  page->setTabBarItem(item);
  return page;
}

void TemplateModel::reloadCollectionViewWithTabBarController(const std::shared_ptr<ui::TabBarController>& tabBarController,
                                                             const Controllers& controllers) {
  // Tab bars that don't implement MoreListTabBar ignore the list.
  if (auto receiver = std::dynamic_pointer_cast<MoreListTabBar>(tabBarController))
    receiver->reloadCollectionViewWithArray(controllers);
}

void TemplateModel::reloadCollectionItemWithTabBarController(const std::shared_ptr<ui::TabBarController>& tabBarController,
                                                             const std::shared_ptr<ui::ViewController>& controller) {
  if (auto receiver = std::dynamic_pointer_cast<MoreListTabBar>(tabBarController))
    receiver->reloadCollectionItemWithController(controller);
}

TemplateModel::Background TemplateModel::searchBackgroundWithController(const ui::ViewController& controller) {
  switch (templateStype()) {
    case 1: {
      // Template 1 takes its navigation bar's background image as a pattern; with no navigation
      // controller or no image it returns an empty Background.
      auto nav = controller.navigationController();
      auto image = nav ? nav->navigationBar()->barBackgroundImage() : nullptr;
      // A pattern of no image is no colour at all.
      return image ? Background{std::nullopt, image} : Background{};
    }
    case 2: return {hex("#dddddd"), nullptr};
    case 4: return {hex("#2490EB"), nullptr};
    default: return {hex("#efefef"), nullptr};
  }
}

ui::Color TemplateModel::selectedButtonTitlteColor() {
  switch (templateStype()) {
    case 1: return ui::Color::whiteColor();
    case 2: return hex("#f6860f");
    case 3: return hex("#444444");
    default: return hex("#000000");
  }
}

ui::Color TemplateModel::searchPopViewIconColor() {
  switch (templateStype()) {
    case 1: return hex("#666666");
    case 2: return hex("#f6860f");
    default: return hex("#444444");
  }
}

void TemplateModel::modifyTemplateWithView(const std::shared_ptr<ui::View>& view,
                                           const std::shared_ptr<ui::Button>& button,
                                           const ui::Color& titleColor, ui::ViewController& controller) {
  // A null button under template 3, or a null view under template 2, changes nothing.
  switch (templateStype()) {
    case 3:
      if (button) modifyTitleColorWithButton(*button, titleColor);
      break;
    case 2:
      if (auto table = std::dynamic_pointer_cast<ui::TableView>(view))
        clearCellBackgroundColorWithView(*table);
      else if (view)
        addBackgroundImageWithView(*view, controller);
      break;
    default:
      break;
  }
}

void TemplateModel::modifyMessageWithButton(ui::Button& button) {
  switch (templateStype()) {
    case 1: modifyTitleColorWithButton(button, ui::Color::whiteColor()); break;
    case 2: modifyTitleColorWithButton(button, hex("#f6860f")); break;
    case 3: modifyTitleColorWithButton(button, hex("#ffffff")); break;
    default: break;
  }
}

void TemplateModel::modifyTabBarItemColor() {
  if (templateStype() == 4 && systemVersion() >= 7.0)
    ui::TabBarItem::setAppearanceTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
}

void TemplateModel::modifyTitleColorWithButton(ui::Button& button, const ui::Color& titleColor) {
  button.setTitleColor(titleColor, ui::ControlStateNormal);
  button.setTitleColor(titleColor, ui::ControlStateHighlighted);
}

void TemplateModel::clearCellBackgroundColorWithView(ui::TableView& tableView) {
  // Only section 0 is cleared, and only the cells the table returns.
  const int rows = tableView.numberOfRowsInSection(0);
  for (int row = 0; row < rows; ++row)
    if (auto cell = tableView.cellForRowAtIndexPath(ui::IndexPath::forRow(row, 0)))
      cell->setBackgroundColor(ui::Color::clear());
}

void TemplateModel::addBackgroundImageWithView(ui::View& view, ui::ViewController& controller) {
  auto root = controller.view();
  // Each call inserts a new image view sized to the root's current bounds; index 0 puts it behind
  // every other subview.
  auto background = std::make_shared<ui::ImageView>(TemplateUI::imageNamed("login_bg"));
  background->setFrame(root->bounds());
  root->insertSubview(background, 0);
  // Clearing the view's own colour lets the image show through.
  view.setBackgroundColor(ui::Color::clear());
}

void TemplateModel::registerTabBarFactory(long long templateNumber, TabBarFactory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.tabBars[templateNumber] = std::move(factory);
}

void TemplateModel::setMorePageFactory(MorePageFactory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.listMorePage = std::move(factory);
}

void TemplateModel::registerMorePageFactory(long long templateNumber, MorePageFactory factory) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.morePages[templateNumber] = std::move(factory);
}

// Clears all three kinds of factory; afterwards tabBarControlerTemplate builds plain controllers
// and moreViewControllerWithControllers returns null.
void TemplateModel::resetFactories() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.tabBars.clear();
  r.morePages.clear();
  r.listMorePage = nullptr;
}

double TemplateModel::systemVersion() {
  // Parses the leading number of the device's version text: "10.3.1" gives 10.3, and text without
  // a number gives 0, failing every 7.0 check.
  return std::strtod(ui::Device::currentDevice().systemVersion().c_str(), nullptr);
}

// Changes what systemVersion reads, and so the outcome of the 7.0 checks above.
void TemplateModel::setSystemVersion(const std::string& version) {
  ui::Device::currentDevice().setSystemVersion(version);
}

}  // namespace shell
