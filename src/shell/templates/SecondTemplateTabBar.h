#pragma once
// Template 2's tab bar: the overflow tab opens a dimming overlay with a grid of small square
// buttons near the bottom of the page.
#include "shell/templates/OverflowOverlayTabBar.h"

namespace shell {

class SecondTemplateTabBar : public OverflowOverlayTabBar {
 public:
  std::string kind() const override { return "SecondTemplateTabBar"; }

 protected:
  ui::Rect collectionFrame(double width, double height) const override;
  ui::CollectionViewFlowLayout flowLayout(double width) const override;
  std::shared_ptr<ui::CollectionViewCell> makeCell(const ui::Rect& frame) const override;
  void configureCell(ui::CollectionViewCell& cell, ui::ViewController& entry) const override;
  void styleTabBar() override;
};

}  // namespace shell
