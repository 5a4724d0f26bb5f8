/*
 * Centres the reload image with its caption below, and turns a touch-up-inside on the control into
 * the stored action.
 */
#include "shell/web/ReloadView.h"

#include "platform/ui/Image.h"

namespace shell {

ReloadView::ReloadView(const ui::Rect& frame) : ui::Control(frame) {
  ui::Rect area = bounds();
  imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kImageWidth, kImageHeight));
  imageView_->setCenter({area.midX(), area.midY()});
  imageView_->setUserInteractionEnabled(true);
  imageView_->setImage(ui::Image::named("click"));
  addSubview(imageView_);

  // Placed 70 below the image's top. In a 400-high view the image spans 167.5 to 232.5, and the
  // label starts at 237.5.
  label_ = std::make_shared<ui::Label>(ui::Rect(0, imageView_->frame().y() + 70, area.width(), 25));
  label_->setBackgroundColor(ui::Color::clear());
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setText(kReloadText);
  addSubview(label_);
}

void ReloadView::setTapAction(std::function<void()> action) {
  // All touch-up-inside targets are dropped first, so only one action is registered at a time; an
  // empty action leaves none.
  removeTargets(ui::ControlEventTouchUpInside);
  if (!action) return;
  addTarget(ui::ControlEventTouchUpInside, [action = std::move(action)](ui::Control&) { action(); });
}

}  // namespace shell
