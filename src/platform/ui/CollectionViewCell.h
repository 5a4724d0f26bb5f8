/*
 * Declares a view holding a content view, an optional background view and a selected-background
 * view, with a reuse identifier and selected and highlighted flags. The virtual selection,
 * highlight and reuse hooks here only store the flag or do nothing, leaving appearance to
 * subclasses.
 */
#pragma once
// An item of a collection view: content view, background views, selection state.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(const Rect& frame = {});

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
  // Only stored: unlike setBackgroundView it is neither added as a subview nor resized.
  void setSelectedBackgroundView(std::shared_ptr<View> v) { selectedBackgroundView_ = std::move(v); }

  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  virtual void prepareForReuse() {}

  void layoutSubviews() override;

 private:
  std::string reuseIdentifier_;
  // Created by the constructor and never replaced, so it is never null.
  std::shared_ptr<View> contentView_;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  bool selected_ = false;
  bool highlighted_ = false;
};

}  // namespace ui
