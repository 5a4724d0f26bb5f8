#pragma once
// A row of the search type list: white when selected, a one-point line along its bottom.
#include <string>

#include "platform/ui/TableViewCell.h"

namespace shell {

class QDPopTableViewCell : public ui::TableViewCell {
 public:
  static constexpr int kLineTag = 100;

  QDPopTableViewCell(Style style, std::string reuseIdentifier);
  // Builds the cell with its line (the platform's initialiser, then the look).
  static std::shared_ptr<QDPopTableViewCell> initWithStyle(Style style, const std::string& reuseIdentifier);

  std::string kind() const override { return "QDPopTableViewCell"; }
  // The text colour while the row is highlighted.
  const ui::Color& highlightedTextColor() const { return highlightedTextColor_; }

  void layoutSubviews() override;

 private:
  ui::Color highlightedTextColor_;
};

}  // namespace shell
