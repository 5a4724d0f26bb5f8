#pragma once
// A page's bottom control bar: a row of equal-width buttons, one per button item of the bar,
// in a collection view that fills the bar. Hold it in a std::shared_ptr.
#include <memory>
#include <optional>
#include <vector>

#include "foundation/models/ControlsBarModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/View.h"

namespace shell {

class UIWebViewController;

class BottomBarView : public ui::View, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "cell";
  static constexpr double kInsetVertical = 2;
  static constexpr double kInsetHorizontal = 10;
  static constexpr double kSpacing = 5;

  // A zero-frame bar for the bar model, laid out by rules, with its collection view built.
  static std::shared_ptr<BottomBarView> initWithBarModel(std::shared_ptr<foundation::ControlsBarModel> barModel);
  // An empty bar (no model, no collection view until initView).
  static std::shared_ptr<BottomBarView> initWithFrame(const ui::Rect& frame);

  BottomBarView() = default;
  explicit BottomBarView(const ui::Rect& frame) : ui::View(frame) {}

  std::string kind() const override { return "BottomBarView"; }

  const std::shared_ptr<foundation::ControlsBarModel>& barModel() const { return barModel_; }
  void setBarModel(std::shared_ptr<foundation::ControlsBarModel> barModel) { barModel_ = std::move(barModel); }
  // The bar's buttons in the order of its items; items that build no button are left out.
  const std::optional<std::vector<std::shared_ptr<ui::View>>>& items() const { return items_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  ui::CollectionViewFlowLayout& layout();

  // Background colour from the bar's style, the flow layout and the collection view.
  void initView();
  // Builds the button of every item for the page, in order.
  void installItemsWithController(const std::shared_ptr<UIWebViewController>& controller);
  // Sizes the items: the bar's width shared by all of the bar's items (buttons or not) after
  // the insets and spacings, and its height less the insets; never below zero.
  void layoutSubviews() override;

  // Collection view data source: one cell per button.
  int numberOfItemsInSection(ui::CollectionView& view, int section) override;
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view,
                                                                 const ui::IndexPath& indexPath) override;
  // Items that build no button keep their room, empty, at the right end of the row.
  std::optional<ui::EdgeInsets> insetForSectionAtIndex(ui::CollectionView& view, int section) override;

 private:
  std::size_t barItemCount() const;

  std::shared_ptr<foundation::ControlsBarModel> barModel_;
  std::optional<std::vector<std::shared_ptr<ui::View>>> items_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  ui::CollectionViewFlowLayout fallbackLayout_;
};

}  // namespace shell
