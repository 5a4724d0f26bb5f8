#pragma once
// One button of a page's bottom bar, styled from its control-bar item.
#include <memory>

#include "foundation/models/ControlsItemModel.h"
#include "platform/ui/Button.h"

namespace shell {

class BottomButtonItem : public ui::Button {
 public:
  static constexpr double kTitleFontSize = 14;

  BottomButtonItem();

  // A custom button showing the item, laid out by rules rather than its frame mask.
  static std::shared_ptr<BottomButtonItem> itemWithModel(const std::shared_ptr<foundation::ControlsItemModel>& item);

  const std::shared_ptr<foundation::ControlsItemModel>& itemModel() const { return itemModel_; }
  // Keeps the item and takes its look: title, title colour (dark without a style), background
  // colour, and the background image and image from their URLs. Call on a shared button.
  void setItemModel(std::shared_ptr<foundation::ControlsItemModel> item);

 private:
  std::shared_ptr<foundation::ControlsItemModel> itemModel_;
};

}  // namespace shell
