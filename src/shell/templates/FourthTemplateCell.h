#pragma once
// A large square cell of template 4's grid page: a white panel with the skin background in a
// circle, the module's icon centred on it and the title below.
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/templates/MoreButtonSkin.h"

namespace shell {

class FourthTemplateCell : public ui::CollectionViewCell {
 public:
  explicit FourthTemplateCell(const ui::Rect& frame = {});
  std::string kind() const override { return "FourthTemplateCell"; }

  const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<ui::Label>& nameLab() const { return nameLab_; }
  const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
  const std::shared_ptr<ui::ImageView>& centnetView() const { return centnetView_; }

  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;

 private:
  void setCellContranits();
  void initViewWithBackgroundView(const std::shared_ptr<ui::View>& background);

  std::shared_ptr<ui::View> bgView_;
  std::shared_ptr<ui::ImageView> centnetView_;
  std::shared_ptr<ui::ImageView> iconImageView_;
  std::shared_ptr<ui::Label> nameLab_;
  more_button_skin::Urls skin_;
};

}  // namespace shell
