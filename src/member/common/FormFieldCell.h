#pragma once
// A row of the member forms' static tables: a background image view under one text field,
// both named after their outlets.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"

namespace member {

class FormFieldCell : public ui::TableViewCell {
 public:
  static constexpr double kHeight = 44;

  FormFieldCell(const std::string& backgroundName, const std::string& fieldName, const std::string& placeholder,
                bool secure = false);

  const std::shared_ptr<ui::ImageView>& background() const { return background_; }
  const std::shared_ptr<ui::TextField>& field() const { return field_; }

 private:
  std::shared_ptr<ui::ImageView> background_;
  std::shared_ptr<ui::TextField> field_;
};

}  // namespace member
