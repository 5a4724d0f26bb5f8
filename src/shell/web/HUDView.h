#pragma once
// The loading overlay of a web page: the animated "loading" image over the whole page view,
// faded in when a load starts and out when it ends, on the main loop's clock.
#include <memory>
#include <optional>

#include "platform/base/MainLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace shell {

class HUDView : public ui::View {
 public:
  static constexpr double kFadeDuration = 0.3;
  static constexpr double kDimAlpha = 0.3;
  static constexpr double kCornerRadius = 8;

  explicit HUDView(const ui::Rect& frame);
  ~HUDView() override;

  // A new overlay as large as `view`, to be shown in it; not shown yet.
  static std::shared_ptr<HUDView> hunShowToView(const std::shared_ptr<ui::View>& view);

  std::string kind() const override { return "HUDView"; }

  std::shared_ptr<ui::View> presentView() const { return presentView_.lock(); }
  void setPresentView(const std::shared_ptr<ui::View>& view) { presentView_ = view; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }

  // Puts the overlay in front in its present view at alpha 0.3, reaching 1.0 after the fade.
  void show();
  // Fades to alpha 0.3, then leaves its superview.
  void hide();

 private:
  void cancelFade();

  std::weak_ptr<ui::View> presentView_;
  std::shared_ptr<ui::ImageView> imageView_;
  // The fade in progress: a later show or hide replaces it, so an earlier hide's removal
  // never takes away an overlay that has been shown again since.
  std::optional<base::TimerId> fade_;
};

}  // namespace shell
