/*
 * Builds a grid cell whose white panel is pinned to the content view's edges and holds a circular
 * skin image view, the module's icon centred on it and a title label below; selecting or
 * highlighting swaps the circle's image between the skin's normal and pressed URLs.
 */
#include "shell/templates/FourthTemplateCell.h"

#include "foundation/models/ColorHelpers.h"
#include "platform/ui/LayoutConstraint.h"

namespace shell {

namespace {

constexpr double kCircle = 48;
constexpr double kIcon = 24;

}  // namespace

FourthTemplateCell::FourthTemplateCell(const ui::Rect& frame)
    : ui::CollectionViewCell(frame), skin_(more_button_skin::current()) {
  // The panel starts at the cell's size; the constraints set next keep it matching the content
  // view.
  bgView_ = std::make_shared<ui::View>(ui::Rect(0, 0, frame.width(), frame.height()));
  bgView_->setBackgroundColor(ui::Color::whiteColor());
  contentView()->addSubview(bgView_);
  setCellContranits();
  initViewWithBackgroundView(bgView_);
}

void FourthTemplateCell::setCellContranits() {
  // With autoresizing-mask translation off, the two visual-format rules alone size the panel, with
  // zero margins on both axes.
  bgView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  const std::map<std::string, std::shared_ptr<ui::View>> views{{"bgView", bgView_}};
  contentView()->addConstraints(
      ui::LayoutConstraint::constraintsWithVisualFormat("H:|-0-[bgView]-0-|", ui::LayoutFormatNone, views));
  contentView()->addConstraints(
      ui::LayoutConstraint::constraintsWithVisualFormat("V:|-0-[bgView]-0-|", ui::LayoutFormatNone, views));
}

void FourthTemplateCell::initViewWithBackgroundView(const std::shared_ptr<ui::View>& background) {
  const double height = frame().height();
  const double width = frame().width();
  // Both the circle's x and y come from the height, so it is centred across only in a square cell;
  // for a 104-point cell circleOrigin is (104 - 48) / 2 = 28.
  const double circleOrigin = (height - kCircle) / 2;
  centnetView_ = std::make_shared<ui::ImageView>(ui::Rect(circleOrigin, circleOrigin, kCircle, kCircle));
  centnetView_->setCornerRadius(kCircle / 2);
  centnetView_->setClipsToBounds(true);
  background->addSubview(centnetView_);

  // The icon is centred in the circle: 28 + (48 - 24) / 2 = 40 for a 104-point cell, which puts
  // the 25-point label at y 76.
  const double iconOrigin = circleOrigin + (kCircle - kIcon) / 2;
  iconImageView_ = std::make_shared<ui::ImageView>(ui::Rect(iconOrigin, iconOrigin, kIcon, kIcon));
  background->addSubview(iconImageView_);

  nameLab_ = std::make_shared<ui::Label>(ui::Rect(0, iconOrigin + 36, width, 25));
  nameLab_->setTextColor(foundation::color_helpers::colorWithHexString("#666666"));
  nameLab_->setTextAlignment(ui::TextAlignment::Center);
  nameLab_->setFont(ui::Font::system(12));
  background->addSubview(nameLab_);
}

void FourthTemplateCell::setSelected(bool selected) {
  ui::CollectionViewCell::setSelected(selected);
  more_button_skin::show(centnetView_, skin_, selected);
}

void FourthTemplateCell::setHighlighted(bool highlighted) {
  ui::CollectionViewCell::setHighlighted(highlighted);
  more_button_skin::show(centnetView_, skin_, highlighted);
}

}  // namespace shell
