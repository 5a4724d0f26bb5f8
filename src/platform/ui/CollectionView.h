#pragma once
// A grid of items in sections placed by a flow layout, with cell reuse and selection.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class CollectionView;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int numberOfSectionsInCollectionView(CollectionView& view) { return 1; }
  virtual int numberOfItemsInSection(CollectionView& view, int section) = 0;
  virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& view,
                                                                     const IndexPath& indexPath) = 0;
};

// The delegate, with the flow layout's per-item and per-section answers (empty = the layout's).
class CollectionViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {
    return std::nullopt;
  }
  virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView& view, int section) { return std::nullopt; }
  virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView& view, int section) {
    return std::nullopt;
  }
  virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView& view, int section) {
    return std::nullopt;
  }
  virtual bool shouldSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) { return true; }
  virtual void didSelectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {}
  virtual void didDeselectItemAtIndexPath(CollectionView& view, const IndexPath& indexPath) {}
};

class CollectionView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<CollectionViewCell>(const Rect& frame)>;

  CollectionView(const Rect& frame, CollectionViewFlowLayout layout);
  explicit CollectionView(CollectionViewFlowLayout layout = {}) : CollectionView(Rect(), std::move(layout)) {}

  std::string describe() const override;

  CollectionViewFlowLayout& layout() { return layout_; }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<CollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<CollectionViewDelegate> d);
  std::shared_ptr<CollectionViewDelegate> delegate() const { return delegate_.lock(); }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);

  // Cells are made by the factory registered for their identifier, or taken from the pool.
  void registerCell(const std::string& reuseIdentifier, CellFactory factory);
  // A cell for the item; empty with a log line when nothing is registered under the identifier.
  std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                          const IndexPath& indexPath);

  void reloadData();
  int numberOfSections() const { return static_cast<int>(itemCounts_.size()); }
  int numberOfItemsInSection(int section) const;
  std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForSelectedItems() const;
  // Where the layout puts the item (in content coordinates).
  std::optional<Rect> frameForItemAtIndexPath(const IndexPath& indexPath) const;

  void selectItemAtIndexPath(const IndexPath& indexPath, bool animated = false);
  void deselectItemAtIndexPath(const IndexPath& indexPath, bool animated = false);
  // A user's tap on an item: asks the delegate, selects, and tells it. False (with a log line)
  // for an item that does not exist or a refused selection.
  bool tapItem(const IndexPath& indexPath);

  void layoutSubviews() override;

 private:
  void computeLayout();

  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegate> delegate_;
  bool allowsSelection_ = true;
  std::shared_ptr<View> backgroundView_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
  std::vector<int> itemCounts_;
  std::map<IndexPath, Rect> frames_;
  std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells_;
  std::optional<IndexPath> selected_;
  bool loaded_ = false;
};

}  // namespace ui
