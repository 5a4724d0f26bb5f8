#pragma once
// A wide overflow button of template 3's centred column: skin background over the cell, the
// module's icon on the left and its title beside it.
#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/templates/MoreButtonSkin.h"

namespace shell {

class ThirdTemplateCell : public ui::CollectionViewCell {
 public:
  explicit ThirdTemplateCell(const ui::Rect& frame = {});
  std::string kind() const override { return "ThirdTemplateCell"; }

  const std::shared_ptr<ui::ImageView>& iconImageView() const { return iconImageView_; }
  const std::shared_ptr<ui::Label>& contentLab() const { return contentLab_; }
  const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }

  void setSelected(bool selected) override;
  void setHighlighted(bool highlighted) override;

 private:
  std::shared_ptr<ui::ImageView> bgImageView_;
  std::shared_ptr<ui::ImageView> iconImageView_;
  std::shared_ptr<ui::Label> contentLab_;
  more_button_skin::Urls skin_;
};

}  // namespace shell
