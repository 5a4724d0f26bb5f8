#include "shell/web/ReloadView.h"

#include "platform/ui/Image.h"

namespace shell {

ReloadView::ReloadView(const ui::Rect& frame) : ui::View(frame) {
  ui::Rect area = bounds();
  imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, kImageWidth, kImageHeight));
  imageView_->setCenter({area.midX(), area.midY()});
  imageView_->setUserInteractionEnabled(true);
  imageView_->setImage(ui::Image::named("click"));
  addSubview(imageView_);

  label_ = std::make_shared<ui::Label>(ui::Rect(0, imageView_->frame().y() + 70, area.width(), 25));
  label_->setBackgroundColor(ui::Color::clear());
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setText(kReloadText);
  addSubview(label_);
}

bool ReloadView::tap() {
  if (!tapAction_ || !isVisibleInTree() || !isUserInteractionEnabled()) return false;
  // The action may hide or release this view; keep it alive while it runs.
  auto self = weak_from_this().lock();
  auto action = tapAction_;
  action();
  return true;
}

}  // namespace shell
