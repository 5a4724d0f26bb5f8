/*
 * Declares the tab bar view: a bar of fixed height holding styling values (tints, background,
 * indicator and shadow images, translucency) and the list of items with one selected. The tab-bar
 * controller sets the items and the selection; the bar keeps the selected item only weakly, so it
 * reads back as null once nothing else holds that item.
 */
#pragma once
// The bar at the bottom of a tab-bar controller: its look and the items it shows.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace ui {

class Image;

class TabBar : public View {
 public:
  // TabBarController uses this both to place the bar at the bottom and, when the bar is opaque and
  // shown, to shorten the content frame by this much.
  static constexpr double kHeight = 49;

  TabBar();

  std::string describe() const override;

  const std::optional<Color>& selectedImageTintColor() const { return selectedImageTint_; }
  void setSelectedImageTintColor(std::optional<Color> c) { selectedImageTint_ = c; }
  const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> c) { barTint_ = c; }
  const std::shared_ptr<Image>& barBackgroundImage() const { return barImage_; }
  void setBarBackgroundImage(std::shared_ptr<Image> i) { barImage_ = std::move(i); }
  const std::shared_ptr<Image>& selectionIndicatorImage() const { return indicator_; }
  void setSelectionIndicatorImage(std::shared_ptr<Image> i) { indicator_ = std::move(i); }
  const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
  void setShadowImage(std::shared_ptr<Image> i) { shadowImage_ = std::move(i); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool t) { translucent_ = t; }

  // The items shown, one per tab, set by the tab-bar controller.
  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items) { items_ = std::move(items); }
  std::shared_ptr<TabBarItem> selectedItem() const { return selected_.lock(); }
  void setSelectedItem(const std::shared_ptr<TabBarItem>& item) { selected_ = item; }

 private:
  std::optional<Color> selectedImageTint_;
  std::optional<Color> barTint_;
  std::shared_ptr<Image> barImage_;
  std::shared_ptr<Image> indicator_;
  std::shared_ptr<Image> shadowImage_;
  // Translucent by default, in which case the controller's content frame runs under the bar.
  bool translucent_ = true;
  std::vector<std::shared_ptr<TabBarItem>> items_;
  // Weak: an item passed to setSelectedItem that is not in items_ is kept alive by nothing here.
  std::weak_ptr<TabBarItem> selected_;
};

}  // namespace ui
