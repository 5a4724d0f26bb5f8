#pragma once
// A small square overflow button of template 2: the skin background (larger than the cell),
// the module's icon and its title.
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/templates/MoreButtonSkin.h"

namespace shell {

class CustomCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit CustomCollectionViewCell(const ui::Rect& frame = {});
  std::string kind() const override { return "CustomCollectionViewCell"; }

  const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }

  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;

 private:
  void initViewWithBackgroundView(const std::shared_ptr<ui::ImageView>& background);

  std::shared_ptr<ui::ImageView> bgView_;
  std::shared_ptr<ui::ImageView> iconImageView_;
  std::shared_ptr<ui::Label> nameLab_;
  more_button_skin::Urls skin_;
};

}  // namespace shell
