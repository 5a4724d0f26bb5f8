#pragma once
// An item of a navigation bar: a title, an image, a custom view or a fixed space, with an action.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"

namespace ui {

class Image;
class View;

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  enum class SystemItem { None, FixedSpace, FlexibleSpace, Done, Cancel, Add, Search };
  enum class Style { Plain, Bordered, Done };
  using Action = std::function<void(BarButtonItem&)>;

  BarButtonItem() = default;
  virtual ~BarButtonItem() = default;

  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style, Action action = {});
  static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image, Style style, Action action = {});
  static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item, Action action = {});
  // A fixed space of the given width (negative widths pull neighbours towards the bar's edge).
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);

  SystemItem systemItem() const { return systemItem_; }
  void setSystemItem(SystemItem s) { systemItem_ = s; }
  Style style() const { return style_; }
  void setStyle(Style s) { style_ = s; }
  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); }
  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> c) { tintColor_ = c; }
  const Action& action() const { return action_; }
  void setAction(Action a) { action_ = std::move(a); }

  // A user's tap: a custom view that is a control gets its touch-up-inside; otherwise the
  // action runs. Returns false when the item is disabled or has nothing to run.
  bool press();

  // One-line text for dumps: "space(-12)", "\"title\"", "[Button \"x\"]".
  std::string describe() const;

  // Keeps `object` alive for as long as the item lives (things other layers attach to it).
  void keepWithItem(std::shared_ptr<const void> object) { kept_.push_back(std::move(object)); }

 private:
  std::vector<std::shared_ptr<const void>> kept_;
  SystemItem systemItem_ = SystemItem::None;
  Style style_ = Style::Plain;
  std::string title_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<View> customView_;
  double width_ = 0;
  bool enabled_ = true;
  int tag_ = 0;
  std::optional<Color> tintColor_;
  Action action_;
};

}  // namespace ui
