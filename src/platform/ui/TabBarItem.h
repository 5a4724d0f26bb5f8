#pragma once
// What the tab bar shows for one controller: title, images, tag and badge.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

namespace ui {

class Image;

class TabBarItem {
 public:
  TabBarItem() = default;
  TabBarItem(std::string title, std::shared_ptr<Image> image, int tag)
      : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}
  TabBarItem(std::string title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage)
      : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
  const std::shared_ptr<Image>& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<Image> i) { selectedImage_ = std::move(i); }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  const std::optional<std::string>& badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> b) { badge_ = std::move(b); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  // Title colour per state (normal, selected); falls back to the shared appearance's.
  std::optional<Color> titleColorForState(ControlState state) const;
  void setTitleColor(std::optional<Color> c, ControlState state);

  // Title colours that every tab item without its own takes (the shared appearance).
  static void setAppearanceTitleColor(std::optional<Color> c, ControlState state);
  static std::optional<Color> appearanceTitleColor(ControlState state);
  static void resetAppearance();

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> selectedImage_;
  int tag_ = 0;
  std::optional<std::string> badge_;
  bool enabled_ = true;
  std::map<int, Color> titleColors_;
};

}  // namespace ui
