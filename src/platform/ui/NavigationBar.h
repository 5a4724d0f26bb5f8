#pragma once
// The bar at the top of a navigation controller: its look (the items come from the
// controllers' navigation items).
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {

class Image;

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static constexpr double kStatusBarHeight = 20;

  NavigationBar();

  std::string describe() const override;

  // Background image for the default bar metrics; empty removes it.
  const std::shared_ptr<Image>& barBackgroundImage() const { return barImage_; }
  void setBarBackgroundImage(std::shared_ptr<Image> image) { barImage_ = std::move(image); }
  const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
  void setShadowImage(std::shared_ptr<Image> image) { shadowImage_ = std::move(image); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t);
  void setHidden(bool h) override;
  // Called when a change of translucency or hiding moves the pages under the bar.
  void setPlacementChanged(std::function<void()> changed) { placementChanged_ = std::move(changed); }
  const std::optional<Color>& barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> c) { barTintColor_ = c; }
  // Title text attributes: colour and font of the title.
  const std::optional<Color>& titleTextColor() const { return titleColor_; }
  void setTitleTextColor(std::optional<Color> c) { titleColor_ = c; }
  const std::optional<Font>& titleFont() const { return titleFont_; }
  void setTitleFont(std::optional<Font> f) { titleFont_ = std::move(f); }

 private:
  std::shared_ptr<Image> barImage_;
  std::shared_ptr<Image> shadowImage_;
  bool translucent_ = true;
  std::function<void()> placementChanged_;
  std::optional<Color> barTintColor_;
  std::optional<Color> titleColor_;
  std::optional<Font> titleFont_;
};

}  // namespace ui
