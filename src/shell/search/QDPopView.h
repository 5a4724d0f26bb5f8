#pragma once
// The search type list under the type button: closed it is 0 wide; showOrHidePopView()
// animates it open to 160 × 160 or closed again over 0.3 s on the main loop's clock. The
// frame changes when the animation ends; a toggle decides by the frame it is heading to.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/MainLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace shell {

class QDPopView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kAnimationSeconds = 0.3;
  static constexpr const char* kCellIdentifier = "Cell";
  using SelectBlock = std::function<void(const std::string& name, std::size_t index)>;
  // Where the list stands open and closed under the type button, and its table inside it.
  static inline const ui::Rect kOpenFrame{3, 45, 160, 160};
  static inline const ui::Rect kOpenTableFrame{2, 2, 156, 155};
  static inline const ui::Rect kClosedFrame{25, 45, 0, 0};
  static inline const ui::Rect kClosedTableFrame{2, 2, 0, 0};

  explicit QDPopView(const ui::Rect& frame);
  ~QDPopView() override;
  // The list with its three types and the skin's icons; a frame 0 wide starts it closed.
  static std::shared_ptr<QDPopView> initWithFrame(const ui::Rect& frame);

  std::string kind() const override { return "QDPopView"; }
  // "open" or "closed", and "opening"/"closing" while animating.
  std::string describe() const override;

  const std::vector<std::string>& dataAry() const { return dataAry_; }
  const std::vector<std::string>& imageAry() const { return imageAry_; }
  const std::shared_ptr<ui::TableView>& aTableView() const { return tableView_; }
  const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
  const SelectBlock& selectBlock() const { return selectBlock_; }
  void setSelectBlock(SelectBlock block) { selectBlock_ = std::move(block); }

  // Open (or opening): the frame it has or is heading to is wider than 0.
  bool isOpen() const { return target_.width() != 0; }
  bool isAnimating() const { return animation_ != 0; }

  void showOrHidePopView();

  int numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

 private:
  void initUIData();
  void animate(const ui::Rect& frame, const ui::Rect& tableFrame, std::function<void()> completion);

  std::vector<std::string> dataAry_;
  std::vector<std::string> imageAry_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::ImageView> icon_;
  SelectBlock selectBlock_;
  ui::Rect target_;
  base::TimerId animation_ = 0;
};

}  // namespace shell
