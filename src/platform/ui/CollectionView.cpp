/*
 * Lays items out with a flow layout and builds a cell for every item on reload. reloadData returns
 * current cells to per-identifier reuse pools, reads section and item counts from the data source,
 * drops a selection that no longer exists, computes frames through computeLayout and then asks the
 * data source for each cell. layoutSubviews recomputes frames and moves existing cells, loading
 * first if nothing was loaded. Selection is one optional index path that tapItem changes through
 * the delegate's should and did calls.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace ui {

CollectionView::CollectionView(const Rect& frame, CollectionViewFlowLayout layout)
    : ScrollView(frame), layout_(std::move(layout)) {}

std::string CollectionView::describe() const {
  int items = 0;
  for (int n : itemCounts_) items += n;
  return "items=" + std::to_string(items);
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> d) {
  delegate_ = d;
  // The same object serves as scroll delegate; locking and rewrapping means an expired delegate
  // clears the scroll delegate too.
  setScrollDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void CollectionView::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  // Index 0 keeps the background first among the subviews, ahead of cells added later.
  if (backgroundView_) insertSubview(backgroundView_, 0);
}

void CollectionView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                        const IndexPath& indexPath) {
  // A cell dequeued before layout has no frame yet and gets the layout's default item size at the
  // origin.
  Rect frame = frames_.count(indexPath) ? frames_[indexPath] : Rect(Point{}, layout_.itemSize);
  auto& pool = pool_[reuseIdentifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Pooled cells are reset and moved to the new frame; a cell from the factory already received
    // the frame, so it is only tagged with its identifier.
    cell->prepareForReuse();
    cell->setFrame(frame);
    return cell;
  }
  auto it = factories_.find(reuseIdentifier);
  // An unknown identifier or empty factory yields null, which callers must handle.
  if (it == factories_.end() || !it->second) {
    base::log::error("no collection cell registered as \"{}\"", reuseIdentifier);
    return nullptr;
  }
  auto cell = it->second(frame);
  if (cell) cell->setReuseIdentifier(reuseIdentifier);
  return cell;
}

int CollectionView::numberOfItemsInSection(int section) const {
  if (section < 0 || section >= static_cast<int>(itemCounts_.size())) return 0;
  return itemCounts_[static_cast<std::size_t>(section)];
}

void CollectionView::computeLayout() {
  auto d = delegate();
  CollectionViewFlowLayout::SectionMetricsFor metrics;
  CollectionViewFlowLayout::ItemSizeFor sizes;
  if (d) {
    // The lambdas capture d by reference and so must not outlive this call; each delegate answer
    // that is nullopt falls back to the layout's default.
    metrics = [this, &d](int s) {
      auto m = layout_.defaultMetrics();
      m.inset = d->insetForSectionAtIndex(*this, s).value_or(m.inset);
      m.minimumInteritemSpacing = d->minimumInteritemSpacingForSectionAtIndex(*this, s).value_or(m.minimumInteritemSpacing);
      m.minimumLineSpacing = d->minimumLineSpacingForSectionAtIndex(*this, s).value_or(m.minimumLineSpacing);
      return m;
    };
    sizes = [this, &d](const IndexPath& p) { return d->sizeForItemAtIndexPath(*this, p).value_or(layout_.itemSize); };
  }
  auto result = layout_.layout(frame().size, itemCounts_, metrics, sizes);
  frames_ = std::move(result.frames);
  setContentSize(result.contentSize);
}

void CollectionView::reloadData() {
  // Keeps this view alive while data-source callbacks run, since they may drop the last other
  // reference to it.
  auto keep = weak_from_this().lock();
  for (auto& [p, cell] : cells_) {
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
  }
  cells_.clear();
  itemCounts_.clear();
  loaded_ = true;
  auto source = dataSource();
  if (source) {
    // Negative section or item counts from the data source count as zero.
    int sections = std::max(0, source->numberOfSectionsInCollectionView(*this));
    for (int s = 0; s < sections; ++s) itemCounts_.push_back(std::max(0, source->numberOfItemsInSection(*this, s)));
  }
  // A selection beyond the new counts is dropped so no stale path is reported or marked.
  if (selected_ && (selected_->section >= numberOfSections() || selected_->row >= numberOfItemsInSection(selected_->section)))
    selected_.reset();
  computeLayout();
  // Without a data source itemCounts_ is empty here, so the view ends with no sections and no
  // cells.
  if (!source) return;
  // Every item gets its cell: screens here hold a few dozen at most.
  for (auto& [p, frame] : frames_) {
    auto cell = source->cellForItemAtIndexPath(*this, p);
    if (!cell) {
      base::log::warn("collection data source made no cell for item {} of section {}", p.row, p.section);
      continue;
    }
    cell->setFrame(frame);
    cell->setSelected(selected_ && *selected_ == p);
    // Guards against adding a cell the data source returned that is already this view's subview.
    if (cell->superviewPtr() != this) addSubview(cell);
    cell->layoutIfNeeded();
    cells_[p] = cell;
  }
}

void CollectionView::layoutSubviews() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  if (!loaded_) {
    reloadData();
    return;
  }
  computeLayout();
  // Cells whose path has no frame in the new layout keep their old frame.
  for (auto& [p, cell] : cells_)
    if (frames_.count(p)) cell->setFrame(frames_[p]);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
  auto it = cells_.find(indexPath);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
  std::vector<std::shared_ptr<CollectionViewCell>> out;
  for (auto& [p, c] : cells_) out.push_back(c);
  return out;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  if (selected_) return {*selected_};
  return {};
}

std::optional<Rect> CollectionView::frameForItemAtIndexPath(const IndexPath& indexPath) const {
  auto it = frames_.find(indexPath);
  if (it == frames_.end()) return std::nullopt;
  return it->second;
}

// Only one item is selected at a time: the old cell is cleared before the new path is stored, and
// no delegate is told.
void CollectionView::selectItemAtIndexPath(const IndexPath& indexPath, bool animated) {
  if (selected_) {
    if (auto old = cellForItemAtIndexPath(*selected_)) old->setSelected(false);
  }
  selected_ = indexPath;
  if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool animated) {
  if (auto cell = cellForItemAtIndexPath(indexPath)) cell->setSelected(false);
  if (selected_ && *selected_ == indexPath) selected_.reset();
}

bool CollectionView::tapItem(const IndexPath& indexPath) {
  // Loading first makes the range check below use current counts.
  if (!loaded_) reloadData();
  if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
      indexPath.row >= numberOfItemsInSection(indexPath.section)) {
    base::log::warn("collection tap ignored: no item {} in section {}", indexPath.row, indexPath.section);
    return false;
  }
  // Out-of-range taps are logged above; these refusals return false silently.
  if (!allowsSelection_ || !isVisibleInTree() || !isUserInteractionEnabled()) return false;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->shouldSelectItemAtIndexPath(*this, indexPath)) return false;
  // Tapping the item already selected skips the deselect step and calls select and didSelect
  // again.
  if (selected_ && *selected_ != indexPath) {
    auto old = *selected_;
    deselectItemAtIndexPath(old);
    if (d) d->didDeselectItemAtIndexPath(*this, old);
  }
  selectItemAtIndexPath(indexPath);
  if (d) d->didSelectItemAtIndexPath(*this, indexPath);
  return true;
}

}  // namespace ui
