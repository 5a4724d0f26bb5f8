/*
 * A drop-down type list: a white rounded view holding a table of three rows, plus a small image
 * above its top edge. initWithFrame fills in the names and icon URLs, then initUIData builds the
 * table and sets this view as its data source and delegate. showOrHidePopView switches between the
 * open and closed frames through animate, which jumps to the new frame after a delay on the main
 * loop. target_ records the destination at once, so isOpen and describe answer for where the view
 * is heading.
 */
#include "shell/search/QDPopView.h"

#include "platform/ui/ImageLoading.h"
#include "shell/conveniences/ImageCategory.h"
#include "shell/conveniences/SkinImage.h"
#include "shell/search/QDPopTableViewCell.h"
#include "shell/templates/TemplateModel.h"

namespace shell {

QDPopView::QDPopView(const ui::Rect& frame) : ui::View(frame), target_(frame) {}

QDPopView::~QDPopView() {
  if (animation_) base::MainLoop::main().cancel(animation_);
}

std::shared_ptr<QDPopView> QDPopView::initWithFrame(const ui::Rect& frame) {
  auto view = std::make_shared<QDPopView>(frame);
  view->setBackgroundColor(ui::Color::whiteColor());
  view->setCornerRadius(5);
  view->setBorderWidth(0.1);
  view->setBorderColor(ui::Color::white(0.5));
  view->dataAry_ = {"产品", "商铺", "资讯"};
  // A skin without an icon keeps its row, shown without an image.
  view->imageAry_ = {skin_image::url(&foundation::ResourceModel::ic_product),
                     skin_image::url(&foundation::ResourceModel::ic_shop),
                     skin_image::url(&foundation::ResourceModel::ic_news)};
  // Runs after make_shared, so the view already has an owner when it hands itself to the table as
  // delegate and data source.
  view->initUIData();
  return view;
}

void QDPopView::initUIData() {
  const auto f = frame();
  // An open frame leaves 2 points on three sides and 3 at the bottom: a 160 × 160 frame gives (2,
  // 2, 156, 155), the same as kOpenTableFrame.
  const ui::Rect tableFrame = isOpen() ? ui::Rect(2, 2, f.width() - 4, f.height() - 5) : kClosedTableFrame;
  tableView_ = std::make_shared<ui::TableView>(tableFrame, ui::TableView::Style::Plain);
  tableView_->setName("typeTable");
  tableView_->setHidden(true);
  tableView_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->registerCell(kCellIdentifier, [](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
    return QDPopTableViewCell::initWithStyle(ui::TableViewCell::Style::Value1, identifier);
  });
  tableView_->setDelegate(sharedAs<ui::TableViewDelegate>());
  tableView_->setDataSource(sharedAs<ui::TableViewDataSource>());
  addSubview(tableView_);

  // Sits 8 points above the view's top edge, outside its bounds, and shows only once an opening
  // has finished.
  icon_ = std::make_shared<ui::ImageView>(ui::Rect(15, -8, 15, 8));
  icon_->setName("arrow");
  icon_->setHidden(true);
  if (auto url = skin_image::url(&foundation::ResourceModel::sanjiaoxing_up); !url.empty())
    ui::ImageLoading::setImageWithURL(icon_, url);
  addSubview(icon_);
}

std::string QDPopView::describe() const {
  if (isAnimating()) return isOpen() ? "opening" : "closing";
  return isOpen() ? "open" : "closed";
}

void QDPopView::animate(const ui::Rect& frame, const ui::Rect& tableFrame, std::function<void()> completion) {
  // A toggle made before the previous one ends replaces it, so only the latest target is ever
  // applied.
  if (animation_) base::MainLoop::main().cancel(animation_);
  target_ = frame;
  std::weak_ptr<QDPopView> weak = sharedAs<QDPopView>();
  // There are no in-between frames: after kAnimationSeconds the view and its table jump straight
  // to the new frames.
  animation_ = base::MainLoop::main().after(base::Seconds(kAnimationSeconds), [weak, frame, tableFrame, completion] {
    auto view = weak.lock();
    if (!view) return;
    view->animation_ = 0;
    view->setFrame(frame);
    view->tableView_->setFrame(tableFrame);
    if (completion) completion();
  });
}

void QDPopView::showOrHidePopView() {
  // isOpen() follows target_, so a toggle during an opening closes the list and one during a
  // closing reopens it.
  if (!isOpen()) {
    std::weak_ptr<QDPopView> weak = sharedAs<QDPopView>();
    animate(kOpenFrame, kOpenTableFrame, [weak] {
      auto view = weak.lock();
      if (!view) return;
      view->icon_->setHidden(false);
      view->tableView_->setHidden(false);
      view->tableView_->reloadData();
    });
  } else {
    // Hidden at once, before the 0.3 s wait, so a shrinking list shows no rows.
    tableView_->setHidden(true);
    icon_->setHidden(true);
    animate(kClosedFrame, kClosedTableFrame, {});
  }
}

int QDPopView::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(imageAry_.size()); }

std::shared_ptr<ui::TableViewCell> QDPopView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  const auto row = static_cast<std::size_t>(path.row);
  if (!cell || row >= imageAry_.size()) return cell;
  cell->textLabel()->setText(row < dataAry_.size() ? dataAry_[row] : std::string());
  auto imageView = cell->imageView();
  const ui::Color tint = TemplateModel::searchPopViewIconColor();
  // An empty URL clears both images, so a reused cell does not keep another row's icon.
  if (imageAry_[row].empty()) {
    imageView->setImage(nullptr);
    imageView->setHighlightedImage(nullptr);
  } else {
    // Weak, so a pending download does not keep the image view alive and does nothing once it is
    // gone.
    std::weak_ptr<ui::ImageView> weakImage = imageView;
    ui::ImageLoading::setImageWithURLRequest(
        imageView, imageAry_[row], nullptr,
        [weakImage, tint](const ui::ImagePtr& image) {
          auto view = weakImage.lock();
          if (!view) return;
          view->setImage(image);
          view->setHighlightedImage(image_category::imageWithTintColor(image, tint));
        },
        {});
  }
  return cell;
}

void QDPopView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
  const auto row = static_cast<std::size_t>(path.row);
  // The row count comes from imageAry_, so the index is checked against dataAry_ before its name
  // goes to the block; with no block set, a tap does nothing.
  if (selectBlock_ && row < dataAry_.size()) selectBlock_(dataAry_[row], row);
}

}  // namespace shell
