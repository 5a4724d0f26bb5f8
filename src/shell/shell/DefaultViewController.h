#pragma once
// The launch placeholder: the template's "LaunchImage" over the whole screen, the window's
// first root until the shell takes over.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace shell {

class DefaultViewController : public ui::ViewController {
 public:
  std::string kind() const override { return "DefaultViewController"; }
  void viewDidLoad() override;
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  void setImageView(std::shared_ptr<ui::ImageView> v) { imageView_ = std::move(v); }

 private:
  std::shared_ptr<ui::ImageView> imageView_;
};

}  // namespace shell
