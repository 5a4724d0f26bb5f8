/*
 * Builds one bottom-bar button from its control-bar item. The factory makes a custom-type button
 * and hands it the item, and setItemModel copies the item's text, colours and image URLs onto the
 * button.
 */
#include "shell/controls/BottomButtonItem.h"

#include "platform/ui/ImageLoading.h"

namespace shell {

BottomButtonItem::BottomButtonItem() : ui::Button(ui::Button::Type::Custom) {}

std::shared_ptr<BottomButtonItem> BottomButtonItem::itemWithModel(
    const std::shared_ptr<foundation::ControlsItemModel>& item) {
  auto button = std::make_shared<BottomButtonItem>();
  button->setItemModel(item);
  button->setTranslatesAutoresizingMaskIntoConstraints(false);
  return button;
}

void BottomButtonItem::setItemModel(std::shared_ptr<foundation::ControlsItemModel> item) {
  itemModel_ = std::move(item);
  // The font is set before the null check, so a button given no item still gets the 14-point
  // system font.
  titleLabel()->setFont(ui::Font::system(kTitleFontSize));
  if (!itemModel_) return;
  const auto& css = itemModel_->css();
  setTitle(itemModel_->text().text());
  setTitleColor(css && css->textColor() ? *css->textColor() : ui::Color::blackColor());
  // The image loaders need the button as a shared pointer. When self is null, both URL images are
  // skipped, but the title and colours still apply.
  auto self = sharedAs<ui::Button>();
  if (css) {
    if (auto background = css->background().text(); background && !background->empty() && self)
      ui::ImageLoading::setBackgroundImageForState(self, ui::ControlStateNormal, *background);
    if (css->backgroundColor()) setBackgroundColor(css->backgroundColor());
  }
  if (auto icon = itemModel_->icon().text(); icon && !icon->empty() && self)
    ui::ImageLoading::setImageForState(self, ui::ControlStateNormal, *icon);
}

}  // namespace shell
