/*
 * Chooses the image an image view shows and builds its tree-dump text from that image, its frame
 * count and whether it is animating.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/TreeDump.h"

namespace ui {

std::shared_ptr<Image> ImageView::displayedImage() const {
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

std::string ImageView::describe() const {
  std::string s;
  if (auto shown = displayedImage()) s = describeImage(shown);
  if (!animationImages_.empty()) {
    if (!s.empty()) s += " ";
    s += "frames=" + std::to_string(animationImages_.size());
  }
  if (animating_) s += s.empty() ? "animating" : " animating";
  return s;
}

}  // namespace ui
