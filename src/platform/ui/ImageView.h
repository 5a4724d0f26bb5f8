/*
 * Holds what an image view can show: a plain image, a highlighted one used while the highlighted
 * flag is set and that image exists, and animation frames with a duration and a repeat count. The
 * setters only store values, and startAnimating and stopAnimating only flip a flag. None of them
 * redraws or lays out the view.
 */
#pragma once
// A view showing an image, a highlighted image, or a sequence of frames.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Image;

class ImageView : public View {
 public:
  // Like the platform's, it takes no touches unless told to: touches go to the views beneath.
  ImageView() { setUserInteractionEnabled(false); }
  explicit ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
  // This constructor leaves the frame at View's default, and touches are off here too.
  explicit ImageView(std::shared_ptr<Image> image) : image_(std::move(image)) { setUserInteractionEnabled(false); }

  std::string describe() const override;

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> i) { highlightedImage_ = std::move(i); }
  bool isHighlighted() const { return highlighted_; }
  // Setting the flag changes what displayedImage returns only when a highlighted image is set.
  void setHighlighted(bool h) { highlighted_ = h; }
  // The image currently shown.
  std::shared_ptr<Image> displayedImage() const;

  const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<std::shared_ptr<Image>> frames) { animationImages_ = std::move(frames); }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double d) { animationDuration_ = d; }
  int animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(int n) { repeatCount_ = n; }
  void startAnimating() { animating_ = true; }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  std::vector<std::shared_ptr<Image>> animationImages_;
  double animationDuration_ = 0;
  int repeatCount_ = 0;
  bool animating_ = false;
};

}  // namespace ui
