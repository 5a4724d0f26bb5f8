/*
 * Lays a table out from its data source and delegate: reloadData reads the section and row counts
 * and the section views, layoutRows turns them into a stack of frames and the content size, and
 * updateVisibleCells makes, keeps or recycles cells for the frames that meet the visible bounds.
 * Cells leaving view go to a pool per reuse identifier, which dequeueReusableCell draws from
 * before calling a registered factory. The selected row is kept as an index path, applied to cells
 * as they appear, and dropped on reload when it no longer exists. loaded_ stays false until the
 * first reload, and until then layout goes through reloadData.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace ui {

TableView::TableView(Style style) : TableView(Rect(), style) {}

TableView::TableView(const Rect& frame, Style style)
    : ScrollView(frame),
      style_(style),
      headerHeight_(style == Style::Grouped ? 10 : 0),
      footerHeight_(style == Style::Grouped ? 10 : 0) {}

std::string TableView::describe() const {
  std::string s = style_ == Style::Grouped ? "grouped" : "plain";
  s += " sections=" + std::to_string(rowCounts_.size());
  return s;
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
  delegate_ = d;
  // The delegate also becomes the scroll delegate; if it has already expired, the scroll delegate
  // is left empty.
  setScrollDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
  if (tableHeader_) tableHeader_->removeFromSuperview();
  tableHeader_ = std::move(v);
  if (tableHeader_) addSubview(tableHeader_);
  // Relays out only after the first reload; before that, layoutSubviews reloads and lays out.
  if (loaded_) layoutRows();
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
  if (tableFooter_) tableFooter_->removeFromSuperview();
  tableFooter_ = std::move(v);
  if (tableFooter_) addSubview(tableFooter_);
  if (loaded_) layoutRows();
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(v);
  if (backgroundView_) {
    // Sized to the frame here and to the bounds on each layoutSubviews; index 0 keeps it behind
    // rows and section views.
    backgroundView_->setFrame(Rect(Point{}, frame().size));
    insertSubview(backgroundView_, 0);
  }
}

void TableView::registerCell(const std::string& reuseIdentifier, CellFactory factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier) {
  // operator[] creates an empty pool for an unknown identifier; the result is null when there is
  // neither a pooled cell nor a factory.
  auto& pool = pool_[reuseIdentifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto it = factories_.find(reuseIdentifier);
  if (it != factories_.end() && it->second) return it->second(reuseIdentifier);
  return nullptr;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // Cells with an empty identifier are only detached, never pooled.
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

int TableView::numberOfRowsInSection(int section) const {
  if (section < 0 || section >= static_cast<int>(rowCounts_.size())) return 0;
  return rowCounts_[static_cast<std::size_t>(section)];
}

double TableView::heightForRow(const IndexPath& p) {
  if (auto d = delegate())
    if (auto h = d->heightForRowAtIndexPath(*this, p)) return *h;
  return rowHeight_;
}

void TableView::reloadData() {
  // Holds the table alive, when it is shared-owned, in case a data-source or delegate callback
  // drops its last owner.
  auto keep = weak_from_this().lock();
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_.clear();
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
  rowCounts_.clear();
  loaded_ = true;
  auto source = dataSource();
  if (source) {
    // Negative section and row counts are taken as zero.
    int sections = std::max(0, source->numberOfSectionsInTableView(*this));
    for (int s = 0; s < sections; ++s) rowCounts_.push_back(std::max(0, source->numberOfRowsInSection(*this, s)));
  }
  // Example: a selection at row 4 of section 1 is dropped when section 1 now has 3 rows.
  if (selectedRow_ && (selectedRow_->section >= numberOfSections() ||
                       selectedRow_->row >= numberOfRowsInSection(selectedRow_->section)))
    selectedRow_.reset();
  if (auto d = delegate()) {
    for (int s = 0; s < numberOfSections(); ++s) {
      if (auto h = d->viewForHeaderInSection(*this, s)) headers_[s] = h;
      if (auto f = d->viewForFooterInSection(*this, s)) footers_[s] = f;
    }
  }
  for (auto& [s, v] : headers_) addSubview(v);
  for (auto& [s, v] : footers_) addSubview(v);
  layoutRows();
}

void TableView::layoutRows() {
  auto d = delegate();
  auto source = dataSource();
  double width = frame().width();
  double y = 0;
  if (tableHeader_) {
    tableHeader_->setFrame(Rect(0, 0, width, tableHeader_->frame().height()));
    y += tableHeader_->frame().height();
  }
  rows_.clear();
  for (int s = 0; s < numberOfSections(); ++s) {
    std::optional<double> hh = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
    // Header height order: the delegate's value, then the header view's own height, then 22 plus
    // the default gap when the source gives a title, else the default gap; a grouped table with a
    // title gets 32.
    double headerH = hh ? *hh
                     : headers_.count(s) ? headers_[s]->frame().height()
                     : (source && source->titleForHeaderInSection(*this, s)) ? 22 + headerHeight_
                                                                             : headerHeight_;
    if (headers_.count(s)) headers_[s]->setFrame(Rect(0, y, width, headerH));
    y += headerH;
    for (int r = 0; r < numberOfRowsInSection(s); ++r) {
      IndexPath p{s, r};
      double h = heightForRow(p);
      // rows_ is rebuilt top to bottom on each layout, the order rectForRowAtIndexPath scans.
      rows_.push_back({p, Rect(0, y, width, h)});
      y += h;
    }
    std::optional<double> fh = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
    double footerH = fh ? *fh : footers_.count(s) ? footers_[s]->frame().height() : footerHeight_;
    if (footers_.count(s)) footers_[s]->setFrame(Rect(0, y, width, footerH));
    y += footerH;
  }
  if (tableFooter_) {
    tableFooter_->setFrame(Rect(0, y, width, tableFooter_->frame().height()));
    y += tableFooter_->frame().height();
  }
  // Content height is the sum of all headers, rows and footers plus the table header and footer.
  setContentSize(Size{width, y});
  updateVisibleCells();
}

void TableView::updateVisibleCells() {
  auto source = dataSource();
  Rect window = bounds();
  // A table that was never given a height shows every row, so that its cells can be read.
  bool everything = window.height() <= 0;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> next;
  for (auto& slot : rows_) {
    if (!everything && !slot.frame.intersects(window)) continue;
    auto it = visible_.find(slot.path);
    std::shared_ptr<TableViewCell> cell;
    if (it != visible_.end()) {
      cell = it->second;
      visible_.erase(it);
    } else if (source) {
      cell = source->cellForRowAtIndexPath(*this, slot.path);
      if (!cell) {
        base::log::warn("table data source made no cell for row {} of section {}", slot.path.row, slot.path.section);
        continue;
      }
      // willDisplayCell is sent only for newly made cells, not for cells already on screen.
      if (auto d = delegate()) d->willDisplayCell(*this, *cell, slot.path);
    }
    if (!cell) continue;
    cell->setFrame(slot.frame);
    // Selection is set again on each pass, so a reused cell does not carry a stale selected state.
    cell->setSelected(selectedRow_ && *selectedRow_ == slot.path);
    if (cell->superviewPtr() != this) addSubview(cell);
    cell->layoutIfNeeded();
    next[slot.path] = cell;
  }
  // Whatever is left in visible_ no longer meets the bounds and goes back to its pool.
  for (auto& [path, cell] : visible_) recycle(cell);
  visible_ = std::move(next);
}

void TableView::didChangeContentOffset() {
  // Scrolling only updates which cells show; frames are not recomputed.
  if (loaded_) updateVisibleCells();
}

void TableView::layoutSubviews() {
  if (backgroundView_) backgroundView_->setFrame(bounds());
  // The first layout loads the data, which lays out itself.
  if (!loaded_) {
    reloadData();
  } else {
    layoutRows();
  }
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
  auto it = visible_.find(indexPath);
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
  std::vector<std::shared_ptr<TableViewCell>> out;
  for (auto& [p, c] : visible_) out.push_back(c);
  return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> out;
  for (auto& [p, c] : visible_) out.push_back(p);
  return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (auto& [p, c] : visible_)
    if (c.get() == &cell) return p;
  return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const {
  for (auto& slot : rows_)
    if (slot.path == indexPath) return slot.frame;
  // An index path with no row gives an empty rect.
  return Rect();
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  if (selectedRow_) {
    if (auto old = cellForRowAtIndexPath(*selectedRow_)) old->setSelected(false, animated);
  }
  selectedRow_ = indexPath;
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
  if (selectedRow_ && *selectedRow_ == indexPath) selectedRow_.reset();
}

bool TableView::tapRow(const IndexPath& indexPath) {
  // A tap before the first layout loads the data so the range check has counts.
  if (!loaded_) reloadData();
  if (indexPath.section < 0 || indexPath.section >= numberOfSections() || indexPath.row < 0 ||
      indexPath.row >= numberOfRowsInSection(indexPath.section)) {
    base::log::warn("table tap ignored: no row {} in section {}", indexPath.row, indexPath.section);
    return false;
  }
  // Taps are refused, returning false, when selection is off, the table is not visible in the
  // tree, or it ignores touches.
  if (!allowsSelection_ || !isVisibleInTree() || !isUserInteractionEnabled()) return false;
  auto keep = weak_from_this().lock();
  auto d = delegate();
  if (d && !d->shouldHighlightRowAtIndexPath(*this, indexPath)) return false;
  // Moving to another row deselects the old one and tells the delegate before the new selection;
  // tapping the selected row again re-selects it and sends only didSelect.
  if (selectedRow_ && *selectedRow_ != indexPath) {
    auto old = *selectedRow_;
    deselectRowAtIndexPath(old);
    if (d) d->didDeselectRowAtIndexPath(*this, old);
  }
  selectRowAtIndexPath(indexPath);
  if (d) d->didSelectRowAtIndexPath(*this, indexPath);
  return true;
}

}  // namespace ui
