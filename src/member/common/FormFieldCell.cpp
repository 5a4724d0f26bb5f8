/*
 * Builds a form row with selection turned off. A 300-wide background image sits at x 10 and a
 * 280-wide text field at x 20 over it, both kHeight tall and named from the arguments.
 */
#include "member/common/FormFieldCell.h"

namespace member {

FormFieldCell::FormFieldCell(const std::string& backgroundName, const std::string& fieldName,
                             const std::string& placeholder, bool secure)
    : ui::TableViewCell(Style::Default, fieldName) {
  setSelectionStyle(SelectionStyle::None);
  background_ = std::make_shared<ui::ImageView>(ui::Rect{10, 0, 300, kHeight});
  background_->setName(backgroundName);
  field_ = std::make_shared<ui::TextField>(ui::Rect{20, 0, 280, kHeight});
  field_->setName(fieldName);
  field_->setPlaceholder(placeholder);
  field_->setSecureTextEntry(secure);
  // The background is added first so the text field is drawn above it.
  contentView()->addSubview(background_);
  contentView()->addSubview(field_);
}

}  // namespace member
