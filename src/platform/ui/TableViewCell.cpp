/*
 * Builds a cell's view tree and places its parts. The constructor nests the image view and text
 * label, plus a detail label for any style but Default, inside a content view that is the cell's
 * first subview. The accessory and background setters swap their optional views in and out of the
 * cell itself. layoutSubviews then narrows the content view to leave room for the accessory and
 * arranges the image and labels inside it by style.
 */
#include "platform/ui/TableViewCell.h"

namespace ui {

// Cell and content view start at 320 by 44; layoutSubviews later sizes them from the cell's
// bounds.
TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, 44))),
      textLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
  addSubview(contentView_);
  contentView_->addSubview(imageView_);
  contentView_->addSubview(textLabel_);
  if (style != Style::Default) {
    detailTextLabel_ = std::make_shared<Label>();
    // Subtitle detail text is 12 points, Value1 and Value2 detail text is 17.
    detailTextLabel_->setFont(Font::system(style == Style::Subtitle ? 12 : 17));
    contentView_->addSubview(detailTextLabel_);
  }
  textLabel_->setFont(Font::boldSystem(style == Style::Subtitle ? 18 : 17));
}

std::string TableViewCell::describe() const {
  // The labels and image show themselves as subviews.
  std::string s;
  switch (accessory_) {
    case AccessoryType::DisclosureIndicator: s += " >"; break;
    case AccessoryType::DetailDisclosureButton: s += " (i)>"; break;
    case AccessoryType::Checkmark: s += " checked"; break;
    default: break;
  }
  if (selected_) s += " selected";
  return s;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
  // The old view is detached first, so replacing it never leaves a stale subview behind.
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(v);
  if (accessoryView_) addSubview(accessoryView_);
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  // Index 0 puts the background behind the content view and any accessory.
  if (backgroundView_) insertSubview(backgroundView_, 0);
}

// Only the selection and highlight are cleared; texts, image and accessory keep what the previous
// row set.
void TableViewCell::prepareForReuse() {
  selected_ = false;
  highlighted_ = false;
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  // A custom accessory view takes its width plus a 15-point margin, a standard accessory type
  // takes 33, none takes 0; a 320-wide cell with a disclosure indicator leaves a 287-wide content
  // view.
  double accessoryWidth = accessoryView_ ? accessoryView_->frame().width() + 15
                          : accessory_ != AccessoryType::None ? 33 : 0;
  contentView_->setFrame(Rect(0, 0, std::max(0.0, b.width() - accessoryWidth), b.height()));
  if (backgroundView_) backgroundView_->setFrame(b);
  if (accessoryView_) {
    Rect a = accessoryView_->frame();
    accessoryView_->setFrame(Rect(b.width() - a.width() - 15, (b.height() - a.height()) / 2, a.width(), a.height()));
  }
  Rect c = contentView_->bounds();
  double x = 15;
  if (imageView_->image()) {
    imageView_->setFrame(Rect(x, (c.height() - 30) / 2, 30, 30));
    x += 45;
  }
  // Leaves a 15-point right margin: with content width 287 and no image, w is 287 - 15 - 15 = 257.
  double w = std::max(0.0, c.width() - x - 15);
  if (style_ == Style::Subtitle && detailTextLabel_) {
    // In a 44-high cell the title sits at y=2 and the detail at y=24, stacked around the middle.
    textLabel_->setFrame(Rect(x, c.height() / 2 - 20, w, 22));
    detailTextLabel_->setFrame(Rect(x, c.height() / 2 + 2, w, 16));
  } else if (detailTextLabel_) {
    // Value1 and Value2 split the text width into two equal halves side by side.
    textLabel_->setFrame(Rect(x, 0, w / 2, c.height()));
    detailTextLabel_->setFrame(Rect(x + w / 2, 0, w / 2, c.height()));
  } else {
    textLabel_->setFrame(Rect(x, 0, w, c.height()));
  }
}

}  // namespace ui
