/*
 * A loading overlay centred in its frame whose alpha changes on main-loop timers. show puts it in
 * the present view at 0.3 and raises it to 1.0 after kFadeDuration. hide lowers it to 0.3 and
 * removes it after the same delay. fade_ holds the one pending timer, and show, hide and the
 * destructor each cancel it first.
 */
#include "shell/web/HUDView.h"

#include "shell/conveniences/ImageCategory.h"

namespace shell {

HUDView::HUDView(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::clear());
  auto image = image_category::animatedGIFNamed("loading");
  // A missing image gives a zero-sized view; only an image with more than one frame is animated.
  ui::Size size = image ? image->size() : ui::Size{};
  imageView_ = std::make_shared<ui::ImageView>(ui::Rect(0, 0, size.width, size.height));
  imageView_->setImage(image);
  if (image && image->frameCount() > 1) {
    imageView_->startAnimating();
  }
  ui::Rect area = bounds();
  imageView_->setCenter({area.midX(), area.midY()});
  imageView_->setCornerRadius(kCornerRadius);
  imageView_->setClipsToBounds(true);
  addSubview(imageView_);
}

HUDView::~HUDView() { cancelFade(); }

std::shared_ptr<HUDView> HUDView::hunShowToView(const std::shared_ptr<ui::View>& view) {
  // A null view gives an empty frame and no present view, so show adds the overlay nowhere.
  auto hud = std::make_shared<HUDView>(view ? view->bounds() : ui::Rect());
  hud->setPresentView(view);
  return hud;
}

void HUDView::cancelFade() {
  if (fade_) base::MainLoop::main().cancel(*fade_);
  fade_.reset();
}

// Example: show, then hide 0.1 s later. The alpha-1.0 step is cancelled, so the overlay stays at
// 0.3 and leaves at about 0.4 s.
void HUDView::show() {
  cancelFade();
  setAlpha(kDimAlpha);
  if (auto present = presentView()) {
    present->addSubview(shared_from_this());
  }
  std::weak_ptr<ui::View> weak = weak_from_this();
  fade_ = base::MainLoop::main().after(base::Seconds(kFadeDuration), [weak] {
    auto self = std::static_pointer_cast<HUDView>(weak.lock());
    if (!self) return;
    self->fade_.reset();
    self->setAlpha(1.0);
  });
}

void HUDView::hide() {
  cancelFade();
  std::weak_ptr<ui::View> weak = weak_from_this();
  fade_ = base::MainLoop::main().after(base::Seconds(kFadeDuration), [weak] {
    auto self = std::static_pointer_cast<HUDView>(weak.lock());
    if (!self) return;
    self->fade_.reset();
    self->setAlpha(kDimAlpha);
    self->removeFromSuperview();
  });
}

}  // namespace shell
