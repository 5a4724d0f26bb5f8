#pragma once
// The tap-to-refresh view a page shows over its web view after a failed load: the "click"
// image and the text "点击刷新"; a tap anywhere on it runs the page's reload. It takes touches
// as a control does, so a person's tap reaches it like any other touchable element.
#include <functional>
#include <memory>

#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace shell {

class ReloadView : public ui::Control {
 public:
  static constexpr const char* kReloadText = "点击刷新";
  static constexpr double kImageWidth = 42;
  static constexpr double kImageHeight = 65;

  explicit ReloadView(const ui::Rect& frame);

  std::string kind() const override { return "ReloadView"; }

  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<ui::Label>& label() const { return label_; }

  // What a tap on the view does (the page's tap gesture); replaces an earlier action. A
  // user's tap (Control::tap) runs it when the view is on screen and takes touches.
  void setTapAction(std::function<void()> action);

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> label_;
};

}  // namespace shell
