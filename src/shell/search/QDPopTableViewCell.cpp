/*
 * Makes the search pop-up's cell. It has a white selected background and stores the template's
 * icon color as the highlighted text color, using that color for the text only in template 3. A
 * one-point gray line is added, and `layoutSubviews` keeps it along the cell's bottom.
 */
#include "shell/search/QDPopTableViewCell.h"

#include "shell/templates/TemplateModel.h"

namespace shell {

QDPopTableViewCell::QDPopTableViewCell(Style style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

std::shared_ptr<QDPopTableViewCell> QDPopTableViewCell::initWithStyle(Style style, const std::string& reuseIdentifier) {
  auto cell = std::make_shared<QDPopTableViewCell>(style, reuseIdentifier);
  auto selected = std::make_shared<ui::View>(cell->frame());
  selected->setBackgroundColor(ui::Color::whiteColor());
  cell->setSelectedBackgroundView(selected);
  cell->highlightedTextColor_ = TemplateModel::searchPopViewIconColor();
  if (TemplateModel::templateStype() == 3) cell->textLabel()->setTextColor(cell->highlightedTextColor_);
  // The y of 40 is only a starting place. `layoutSubviews` finds the line again by `kLineTag` and
  // moves it to the content height minus 1, across the full content width.
  auto line = std::make_shared<ui::View>(ui::Rect(0, 40, cell->frame().width(), 1));
  line->setBackgroundColor(ui::Color::white(0.8));
  line->setTag(kLineTag);
  cell->contentView()->addSubview(line);
  return cell;
}

void QDPopTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (auto line = contentView()->viewWithTag(kLineTag)) {
    const auto content = contentView()->frame();
    line->setFrame(ui::Rect(line->frame().minX(), content.height() - 1, content.width(), 1));
  }
}

}  // namespace shell
