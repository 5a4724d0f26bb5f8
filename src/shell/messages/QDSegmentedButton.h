#pragma once
// A small segmented switch of buttons drawn with the skin's segment images. Mode 0 keeps one
// segment selected, mode 1 shows none selected, mode 2 toggles each pressed segment.
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace shell {

class QDSegmentedButton : public ui::View {
 public:
  using ActionHandler = std::function<void(std::size_t index)>;
  using Indexes = std::set<std::size_t>;

  explicit QDSegmentedButton(const ui::Rect& frame = {});
  static std::shared_ptr<QDSegmentedButton> initWithFrame(const ui::Rect& frame);

  std::string kind() const override { return "QDSegmentedButton"; }
  std::string describe() const override;

  // Clear background, mode 0, nothing selected.
  void initData();
  // Builds one button per title across the frame and selects the first (without calling the
  // handler).
  void initWithTitles(const std::vector<std::string>& titles, ActionHandler handler);

  void segmentButtonPressed(ui::View& sender);

  const std::vector<std::shared_ptr<ui::Button>>& buttonAry() const { return buttonAry_; }
  unsigned qdSegmentedButtonMode() const { return mode_; }
  void setQdSegmentedButtonMode(unsigned mode);
  const Indexes& selectedIndexes() const { return selected_; }
  void setSelectedIndexes(const Indexes& indexes);
  void setSelectedIndex(std::size_t index);
  const ActionHandler& buttonPressActionHandler() const { return handler_; }
  void setButtonPressActionHandler(ActionHandler handler) { handler_ = std::move(handler); }

  void updateButtons();
  void setImageWithButton(const std::shared_ptr<ui::Button>& button, std::size_t index);

 private:
  std::vector<std::shared_ptr<ui::Button>> buttonAry_;
  unsigned mode_ = 0;
  Indexes selected_;
  ActionHandler handler_;
};

}  // namespace shell
