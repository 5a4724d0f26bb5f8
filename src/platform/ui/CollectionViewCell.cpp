/*
 * Sets up a cell's content view and optional background view and keeps both sized to the cell's
 * bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame)
    : View(frame), contentView_(std::make_shared<View>(Rect(Point{}, frame.size))) {
  addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 puts it behind the content view and every other subview.
    insertSubview(backgroundView_, 0);
  }
}

void CollectionViewCell::layoutSubviews() {
  contentView_->setFrame(bounds());
  if (backgroundView_) backgroundView_->setFrame(bounds());
}

}  // namespace ui
