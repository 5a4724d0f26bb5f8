#pragma once
// Template 3's tab bar: the overflow tab opens a dimming overlay with one centred column of
// wide buttons; the bar's selection indicator is the skin's bottom background.
#include "shell/templates/OverflowOverlayTabBar.h"

namespace shell {

class ThirdTemplateTabBar : public OverflowOverlayTabBar {
 public:
  std::string kind() const override { return "ThirdTemplateTabBar"; }

 protected:
  ui::Rect collectionFrame(double width, double height) const override;
  ui::CollectionViewFlowLayout flowLayout(double width) const override;
  void styleCollectionView(ui::CollectionView& view) const override;
  std::shared_ptr<ui::CollectionViewCell> makeCell(const ui::Rect& frame) const override;
  void configureCell(ui::CollectionViewCell& cell, ui::ViewController& entry) const override;
  void styleTabBar() override;
};

}  // namespace shell
