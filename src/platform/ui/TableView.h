#pragma once
// A list of rows in sections, filled by a data source, with cell reuse and selection.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& table) { return 1; }
  virtual int numberOfRowsInSection(TableView& table, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView& table, int section) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView& table, int section) { return std::nullopt; }
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // An empty answer takes the table's own value (row height, section header/footer height).
  virtual std::optional<double> heightForRowAtIndexPath(TableView& table, const IndexPath& indexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeaderInSection(TableView& table, int section) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView& table, int section) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& table, int section) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& table, int section) { return nullptr; }
  virtual void willDisplayCell(TableView& table, TableViewCell& cell, const IndexPath& indexPath) {}
  virtual bool shouldHighlightRowAtIndexPath(TableView& table, const IndexPath& indexPath) { return true; }
  virtual void didSelectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
  virtual void didDeselectRowAtIndexPath(TableView& table, const IndexPath& indexPath) {}
};

class TableView : public ScrollView {
 public:
  enum class Style { Plain, Grouped };
  enum class SeparatorStyle { None, SingleLine, SingleLineEtched };
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

  explicit TableView(Style style = Style::Plain);
  TableView(const Rect& frame, Style style);

  std::string describe() const override;

  Style style() const { return style_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);
  std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h) { rowHeight_ = h; }
  double sectionHeaderHeight() const { return headerHeight_; }
  void setSectionHeaderHeight(double h) { headerHeight_ = h; }
  double sectionFooterHeight() const { return footerHeight_; }
  void setSectionFooterHeight(double h) { footerHeight_ = h; }
  SeparatorStyle separatorStyle() const { return separator_; }
  void setSeparatorStyle(SeparatorStyle s) { separator_ = s; }
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeader_; }
  void setTableHeaderView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooter_; }
  void setTableFooterView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> v);

  // Cell reuse: a registered factory makes cells for an identifier when the pool is empty.
  void registerCell(const std::string& reuseIdentifier, CellFactory factory);
  // A pooled cell of the identifier, or (when one is registered) a new one; else empty.
  std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);

  // Asks the data source again for everything; cells on screen go back to the pool first.
  void reloadData();
  int numberOfSections() const { return static_cast<int>(rowCounts_.size()); }
  int numberOfRowsInSection(int section) const;
  // The cell on screen at the index path, or empty.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath) const;
  std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;
  std::shared_ptr<View> headerViewForSection(int section) const;

  // Selection by code (no delegate call).
  void selectRowAtIndexPath(const IndexPath& indexPath, bool animated = false);
  void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated = false);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selectedRow_; }

  // A user's tap on a row: selects it and tells the delegate. False (with a log line) for a
  // row that does not exist or when selection is off.
  bool tapRow(const IndexPath& indexPath);

  void layoutSubviews() override;

 protected:
  void didChangeContentOffset() override;

 private:
  struct RowSlot {
    IndexPath path;
    Rect frame;
  };
  void layoutRows();
  void updateVisibleCells();
  void recycle(const std::shared_ptr<TableViewCell>& cell);
  double heightForRow(const IndexPath& p);

  Style style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> delegate_;
  double rowHeight_ = 44;
  double headerHeight_;
  double footerHeight_;
  SeparatorStyle separator_ = SeparatorStyle::SingleLine;
  bool allowsSelection_ = true;
  std::shared_ptr<View> tableHeader_, tableFooter_, backgroundView_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::vector<int> rowCounts_;
  std::vector<RowSlot> rows_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<int, std::shared_ptr<View>> headers_, footers_;
  std::optional<IndexPath> selectedRow_;
  bool loaded_ = false;
};

}  // namespace ui
