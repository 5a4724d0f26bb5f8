/*
 * Installs one backend-described control bar on a page that it holds weakly. installControlsBar
 * locks the page once. A bottom bar is built by controls_items and handed to the page. A top bar
 * is applied in order: background, title, left items, then right items, each written to the page's
 * navigation bar or navigation item.
 */
#include "shell/controls/ControlsBarVM.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/controls/ControlsItems.h"
#include "shell/conveniences/NavigationItemCategory.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/templates/TemplateUI.h"
#include "shell/web/LevelOneViewController.h"
#include "shell/web/RootWebViewController.h"
#include "shell/web/UIWebViewController.h"

namespace shell {

// The page is stored as a weak pointer, so the shared pointer is converted here and never owned.
ControlsBarVM::ControlsBarVM(std::shared_ptr<foundation::ControlsBarModel> bar,
                             std::shared_ptr<UIWebViewController> actionController)
    : bar_(std::move(bar)), actionController_(actionController) {}

std::shared_ptr<ControlsBarVM> ControlsBarVM::initWithBar(std::shared_ptr<foundation::ControlsBarModel> bar,
                                                          std::shared_ptr<UIWebViewController> actionController) {
  return std::make_shared<ControlsBarVM>(std::move(bar), std::move(actionController));
}

void ControlsBarVM::installControlsBar() {
  auto page = actionController();
  // Locking once keeps the page alive for the whole install. A missing bar, or a page that is
  // already gone, ends it.
  if (!bar_ || !page) return;
  switch (bar_->position()) {
    case foundation::ControlsBarModel::kPositionBottom:
      page->addBottomBarWithBar(controls_items::newControlsBarWithWebViewController(bar_, page));
      return;
    case foundation::ControlsBarModel::kPositionTop:
      installTopBar(page);
      return;
    default:
      return;
  }
}

void ControlsBarVM::installTopBar(const std::shared_ptr<UIWebViewController>& page) {
  installBackground(page);
  installTitle(page);
  installLeftItems(page);
  installRightItems(page);
}

void ControlsBarVM::installBackground(const std::shared_ptr<UIWebViewController>& page) {
  const auto& css = bar_->css();
  if (!css) return;
  // Only a non-empty URL starts a fetch; otherwise the navigation bar keeps its current image.
  auto url = css->background().text();
  if (!url || url->empty()) return;
  // The delivery keeps the page until it arrives; an image that cannot be fetched clears the
  // bar's background image.
  url_image_cache::imageWithURLString(*url, [page](const ui::ImagePtr& image) {
    // The navigation controller is looked up when the image arrives, so a page that has left its
    // stack by then gets no image.
    if (auto nav = page->navigationController()) nav->navigationBar()->setBarBackgroundImage(image);
  });
}

void ControlsBarVM::installTitle(const std::shared_ptr<UIWebViewController>& page) {
  auto centre = bar_->cententItem();
  // The text shown comes from topTitle, with an empty string when that is not text.
  if (!centre.button && centre.title.isText()) {
    page->setTitle(bar_->topTitle().textOr(""));
    auto colour = bar_->topTitleColor();
    // A RootWebViewController takes the colour itself, even an empty one. Other pages recolour the
    // navigation bar and reset its title font only when a colour is given.
    if (auto root = std::dynamic_pointer_cast<RootWebViewController>(page)) {
      root->setTitleColor(colour);
    } else if (colour) {
      if (auto nav = page->navigationController()) {
        nav->navigationBar()->setTitleTextColor(colour);
        nav->navigationBar()->setTitleFont(std::nullopt);
      }
    }
    return;
  }
  // With a centre button, its built view becomes the title view; without one, a null title view
  // clears any earlier one.
  std::shared_ptr<ui::View> titleView;
  if (centre.button)
    titleView = controls_items::controlsItemWithBarPostion(centre.button, bar_->position(), page).view;
  page->navigationItem()->setTitleView(titleView);
}

void ControlsBarVM::installLeftItems(const std::shared_ptr<UIWebViewController>& page) {
  ui::NavigationItem::Items left;
  auto nav = page->navigationController();
  // Counts the whole stack, so every page in a stack of two or more gets a back button.
  const bool aboveRoot = nav && nav->viewControllers().size() > 1;
  if (aboveRoot) {
    auto back = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, controls_items::kButtonSide,
                                                                      controls_items::kButtonSide));
    back->setName("backButton");
    back->setImage(TemplateUI::imageNamed(kBackImageName), ui::ControlStateNormal);
    // The button sits in the page's own navigation item: it must not hold the page.
    std::weak_ptr<UIWebViewController> weakPage = page;
    back->addTarget(ui::ControlEventTouchUpInside, [weakPage](ui::Control&) {
      auto target = weakPage.lock();
      if (!target) return;
      if (auto navigation = target->navigationController()) navigation->popViewControllerAnimated(true);
    });
    left.push_back(ui::BarButtonItem::withCustomView(back));
  }
  // Pushed pages of this kind keep the back item their base controller gave them.
  if (aboveRoot && std::dynamic_pointer_cast<LevelOneViewController>(page)) return;
  // The early return above also drops the back button just built, so such pages get neither it nor
  // the bar's left items.
  auto items = bar_->leftItem();
  // With no left items from the bar, the back button is not installed either.
  if (items.empty()) return;
  for (const auto& item : items) {
    auto built = controls_items::controlsItemWithBarPostion(item, bar_->position(), page);
    // Only items that build a bar button item are kept; a centre-index item builds a view instead
    // and is dropped.
    if (built.barItem) left.push_back(built.barItem);
  }
  navigation_item_category::addLeftBarButtonItems(*page->navigationItem(), left);
}

void ControlsBarVM::installRightItems(const std::shared_ptr<UIWebViewController>& page) {
  ui::NavigationItem::Items right;
  for (const auto& item : bar_->rightItem()) {
    auto built = controls_items::controlsItemWithBarPostion(item, bar_->position(), page);
    if (built.barItem) right.push_back(built.barItem);
  }
  navigation_item_category::addRightBarButtonItems(*page->navigationItem(), right);
}

}  // namespace shell
