/*
 * Builds an overflow button cell: a 63-point skin image view in the content view, holding the
 * module's icon and title, whose image swaps between the skin's normal and pressed URLs as the
 * cell is selected or highlighted.
 */
#include "shell/templates/CustomCollectionViewCell.h"

#include "foundation/models/ColorHelpers.h"

namespace shell {

// The skin URLs are read once, here, so a later skin change reaches only cells made after it.
CustomCollectionViewCell::CustomCollectionViewCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame), skin_(more_button_skin::current()) {
  // Larger than the cell and not clipped: the skin's button reaches past the item.
  bgView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, 63, 63));
  contentView()->addSubview(bgView_);
  initViewWithBackgroundView(bgView_);
}

void CustomCollectionViewCell::initViewWithBackgroundView(const std::shared_ptr<ui::ImageView>& background) {
  iconImageView_ = std::make_shared<ui::ImageView>(ui::Rect(20, 12, 24, 24));
  background->addSubview(iconImageView_);
  nameLab_ = std::make_shared<ui::Label>(ui::Rect(4, 35, 53, 25));
  nameLab_->setTextColor(foundation::color_helpers::colorWithHexString("#8d9294"));
  nameLab_->setTextAlignment(ui::TextAlignment::Center);
  nameLab_->setFont(ui::Font::system(10));
  background->addSubview(nameLab_);
}

void CustomCollectionViewCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  more_button_skin::show(bgView_, skin_, selected);
}

// Whichever of setSelected and setHighlighted runs last decides which skin image shows.
void CustomCollectionViewCell::setHighlighted(bool highlighted) {
  ui::CollectionViewCell::setHighlighted(highlighted);
  more_button_skin::show(bgView_, skin_, highlighted);
}

}  // namespace shell
