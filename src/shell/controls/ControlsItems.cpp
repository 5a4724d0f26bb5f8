/*
 * Turns control-bar models into views for a page. A bottom bar becomes a BottomBarView filled with
 * BottomButtonItems. A top-bar item becomes either the centre button (index 2) or a side bar
 * button item. Buttons whose icon arrives later start at a fixed width, and widenToImage resizes
 * them when the cache delivers the image. Every tap holds the page weakly and routes through
 * ControlsActionVM, so all bars share one action dispatch.
 */
#include "shell/controls/ControlsItems.h"

#include "foundation/AppDelegate.h"
#include "foundation/models/AppInfoModel.h"
#include "foundation/models/ColorHelpers.h"
#include "foundation/models/ResourceModel.h"
#include "platform/ui/ImageLoading.h"
#include "shell/controls/BottomBarView.h"
#include "shell/controls/BottomButtonItem.h"
#include "shell/controls/ControlsActionVM.h"
#include "shell/conveniences/UrlImageCache.h"
#include "shell/web/UIWebViewController.h"

namespace shell::controls_items {

namespace {

// The item index that marks a top bar's centre slot.
constexpr std::uint64_t kCentreIndex = 2;

// Takes the arrived image and its width; a failed download leaves no image and no width.
void widenToImage(const std::weak_ptr<ui::Button>& weakButton, const ui::ImagePtr& image) {
  auto button = weakButton.lock();
  if (!button) return;
  button->setImage(image, ui::ControlStateNormal);
  // Example: a 30-point icon turns a 44 x 44 frame into 30 x 44, and a failed fetch makes it 0 x
  // 44.
  button->setFrame(ui::Rect(0, 0, image ? image->size().width : 0, kButtonSide));
}

// Bar buttons live inside the page's own navigation item or bottom bar, so their actions
// hold the page weakly: a strong hold would keep the page alive for ever.
std::weak_ptr<UIWebViewController> weakly(const std::shared_ptr<UIWebViewController>& controller) {
  return controller;
}

}  // namespace

std::optional<ui::Color> topTextColor() {
  auto info = foundation::currentAppInfoModel();
  // A missing app info, resource model or colour text yields no colour, so callers keep the
  // button's default title colour.
  if (!info || !info->resModel()) return std::nullopt;
  auto hex = info->resModel()->top_text_color().text();
  if (!hex) return std::nullopt;
  return foundation::color_helpers::colorWithHexString(*hex);
}

std::shared_ptr<ui::View> newControlsBarWithWebViewController(const std::shared_ptr<foundation::ControlsBarModel>& bar,
                                                              const std::shared_ptr<UIWebViewController>& controller) {
  // Only a bottom-position bar builds a view; a null bar or a bar at any other position returns
  // null.
  if (!bar || bar->position() != foundation::ControlsBarModel::kPositionBottom) return nullptr;
  return bottomBarWithWebViewController(bar, controller);
}

std::shared_ptr<BottomBarView> bottomBarWithWebViewController(const std::shared_ptr<foundation::ControlsBarModel>& bar,
                                                              const std::shared_ptr<UIWebViewController>& controller) {
  auto view = BottomBarView::initWithBarModel(bar);
  // Items are installed here, so the returned view already holds its buttons when the page adds
  // it.
  view->installItemsWithController(controller);
  return view;
}

ControlsItemView controlsItemWithBarPostion(const std::shared_ptr<foundation::ControlsItemModel>& item,
                                            std::uint64_t position,
                                            const std::shared_ptr<UIWebViewController>& controller) {
  // Top items may yield either a view or a bar item, and bottom items only a view. A null item or
  // any other position yields an empty result.
  if (!item) return {};
  if (position == foundation::ControlsBarModel::kPositionTop) return topButtonItemWithController(item, controller);
  if (position == foundation::ControlsBarModel::kPositionBottom)
    return ControlsItemView{bottomButtonItemWithController(item, controller), nullptr};
  return {};
}

ControlsItemView topButtonItemWithController(const std::shared_ptr<foundation::ControlsItemModel>& item,
                                             const std::shared_ptr<UIWebViewController>& controller) {
  if (!item) return {};
  if (item->index() == kCentreIndex) {
    // A centre-slot item that is not a button builds nothing; it does not fall back to a side
    // button.
    if (item->type() != foundation::ControlsItemModel::kTypeButton) return {};
    return ControlsItemView{centreButtonWithController(item, controller), nullptr};
  }
  const auto& css = item->css();
  // A missing style gives width 0, which becomes the 44-point default, and no background colour.
  return ControlsItemView{nullptr, customRightBarItemWithImageURL(item, item->icon(), item->text(),
                                                                  css ? css->width() : 0,
                                                                  css ? css->backgroundColor() : std::nullopt,
                                                                  controller)};
}

std::shared_ptr<ui::Button> centreButtonWithController(const std::shared_ptr<foundation::ControlsItemModel>& item,
                                                       const std::shared_ptr<UIWebViewController>& controller) {
  auto button = ui::Button::create(ui::Button::Type::Custom, ui::Rect(0, 0, kButtonSide, kButtonSide));
  button->setName("centreButton");
  if (const auto& css = item->css()) {
    if (css->backgroundColor()) button->setBackgroundColor(css->backgroundColor());
    if (auto background = css->background().text(); background && !background->empty())
      ui::ImageLoading::setBackgroundImageForState(button, ui::ControlStateNormal, *background);
  }
  // The cache callback holds the button weakly, so a late image is ignored once the button has
  // been released.
  std::weak_ptr<ui::Button> weakButton = button;
  url_image_cache::imageWithURLString(
      item->icon(), [weakButton](const ui::ImagePtr& image) { widenToImage(weakButton, image); },
      url_image_cache::ImageUse::BarIcon);
  // Title and title colour are set whether or not an icon ever arrives. The colour comes from the
  // skin, not from the item's style.
  button->setTitle(item->text().text(), ui::ControlStateNormal);
  if (auto colour = topTextColor()) button->setTitleColor(colour, ui::ControlStateNormal);
  auto page = weakly(controller);
  auto href = item->href();
  // A tap after the page is gone does nothing.
  button->addTarget(ui::ControlEventTouchUpInside, [page, href](ui::Control&) {
    if (auto target = page.lock()) ControlsActionVM::controlsActionWithController(target, href);
  });
  return button;
}

std::shared_ptr<ui::BarButtonItem> customRightBarItemWithImageURL(
    const std::shared_ptr<foundation::ControlsItemModel>& item, const json::Value& imageURL, const json::Value& title,
    double withd, const std::optional<ui::Color>& background, const std::shared_ptr<UIWebViewController>& controller) {
  // Example: width 0 gives a 44 x 44 button and width 60 a 60 x 44 one, until the image arrives
  // and sets its own width.
  auto button = ui::Button::create(ui::Button::Type::Custom,
                                   ui::Rect(0, 0, withd == 0 ? kButtonSide : withd, kButtonSide));
  button->setTitle(title.text(), ui::ControlStateNormal);
  if (auto colour = topTextColor()) button->setTitleColor(colour, ui::ControlStateNormal);
  if (background) button->setBackgroundColor(background);
  std::weak_ptr<ui::Button> weakButton = button;
  url_image_cache::imageWithURLString(
      imageURL, [weakButton](const ui::ImagePtr& image) { widenToImage(weakButton, image); },
      url_image_cache::ImageUse::BarIcon);
  auto page = weakly(controller);
  // A null item still builds a button; its tap passes a null href, which the dispatcher ignores.
  auto href = item ? item->href() : nullptr;
  button->addTarget(ui::ControlEventTouchUpInside, [page, href](ui::Control&) {
    if (auto target = page.lock()) ControlsActionVM::controlsActionWithController(target, href);
  });
  return ui::BarButtonItem::withCustomView(button);
}

std::shared_ptr<BottomButtonItem> bottomButtonItemWithController(
    const std::shared_ptr<foundation::ControlsItemModel>& item, const std::shared_ptr<UIWebViewController>& controller) {
  // Non-button items yield null and build no button.
  if (!item || item->type() != foundation::ControlsItemModel::kTypeButton) return nullptr;
  auto button = BottomButtonItem::itemWithModel(item);
  auto page = weakly(controller);
  // The item is held weakly too, so a tap does nothing once the item model has been released.
  std::weak_ptr<foundation::ControlsItemModel> weakItem = item;
  button->addTarget(ui::ControlEventTouchUpInside, [page, weakItem](ui::Control&) {
    auto target = page.lock();
    auto model = weakItem.lock();
    if (target && model) actionHandlerWithController(*model, target);
  });
  return button;
}

// Only the item's href is used.
void actionHandlerWithController(const foundation::ControlsItemModel& item,
                                 const std::shared_ptr<UIWebViewController>& controller) {
  // Native actions of bottom buttons run as those of top-bar items do, so that one bar
  // description means the same on either bar.
  ControlsActionVM::controlsActionWithController(controller, item.href());
}

}  // namespace shell::controls_items
