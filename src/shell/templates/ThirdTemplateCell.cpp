/*
 * Lays out the cell's background, icon and title in fixed frames, and lets the skin background
 * follow the selected and highlighted states.
 */
#include "shell/templates/ThirdTemplateCell.h"

#include "foundation/models/ColorHelpers.h"

namespace shell {

ThirdTemplateCell::ThirdTemplateCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame), skin_(more_button_skin::current()) {
  const double width = frame.width();
  bgImageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, width, frame.height()));
  contentView()->addSubview(bgImageView_);
  iconImageView_ = std::make_shared<ui::ImageView>(ui::Rect(15, 7, 22, 22));
  contentView()->addSubview(iconImageView_);
  // The label starts 10 points past the icon (15 + 22 + 10 = 47); in a 130-wide cell it is 83
  // wide.
  contentLab_ = std::make_shared<ui::Label>(ui::Rect(47, 7, width - 47, 22));
  contentLab_->setTextColor(foundation::color_helpers::colorWithHexString("#acacac"));
  contentView()->addSubview(contentLab_);
}

void ThirdTemplateCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  // Selection and highlight both drive the same background, so whichever changed last decides what
  // it shows.
  more_button_skin::show(bgImageView_, skin_, selected);
}

void ThirdTemplateCell::setHighlighted(bool highlighted) {
  ui::CollectionViewCell::setHighlighted(highlighted);
  more_button_skin::show(bgImageView_, skin_, highlighted);
}

}  // namespace shell
