/*
 * Declares a row view for a table: a content view holding a text label, an image view and, for
 * every style but Default, a detail label, with an optional accessory, background and
 * selected-background view around it. The style is fixed at construction and decides whether the
 * detail label exists. Selection and highlight are plain flags that subclasses may react to by
 * overriding their setters, and prepareForReuse clears them when a cell is handed out again.
 */
#pragma once
// A row of a table view: labels and image view by style, accessory, selection.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class TableViewCell : public View {
 public:
  enum class Style { Default, Value1, Value2, Subtitle };
  enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
  enum class SelectionStyle { None, Blue, Gray, Default };

  TableViewCell(Style style, std::string reuseIdentifier);
  // Uses the Default style, so a cell made this way has no detail label.
  explicit TableViewCell(std::string reuseIdentifier = {}) : TableViewCell(Style::Default, std::move(reuseIdentifier)) {}

  std::string describe() const override;

  Style style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  // The cell's parts: the content view holds the labels and the image view.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<Label>& textLabel() const { return textLabel_; }
  // Empty for the default style, as on the platform.
  const std::shared_ptr<Label>& detailTextLabel() const { return detailTextLabel_; }
  const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

  AccessoryType accessoryType() const { return accessory_; }
  // Stores the type only; layoutSubviews reads it to reserve 33 points when no accessory view is
  // set.
  void setAccessoryType(AccessoryType a) { accessory_ = a; }
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  // A custom accessory view wins over the accessory type in layout.
  void setAccessoryView(std::shared_ptr<View> v);
  SelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(SelectionStyle s) { selectionStyle_ = s; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  // Only stored: unlike the background view, it is not added as a subview here.
  void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackgroundView_ = std::move(v); }

  bool isSelected() const { return selected_; }
  // The base versions only store the flag and ignore `animated`.
  virtual void setSelected(bool s, bool animated = false) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h, bool animated = false) { highlighted_ = h; }
  // Called before the table hands the cell out again from its reuse pool.
  virtual void prepareForReuse();

  void layoutSubviews() override;

 private:
  Style style_;
  std::string reuseIdentifier_;
  // The content view, text label and image view are created in the constructor and are never empty
  // afterwards.
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  AccessoryType accessory_ = AccessoryType::None;
  std::shared_ptr<View> accessoryView_;
  SelectionStyle selectionStyle_ = SelectionStyle::Default;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace ui
