#pragma once
// The string picker sheet: one list of strings with an initial row, shown from an origin view
// at the bottom of its window; "done" reports the picked row, "cancel" only closes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class StringPicker : public View {
 public:
  using Success = std::function<void(StringPicker& picker, std::size_t index, const std::string& value)>;
  using Cancel = std::function<void(StringPicker& picker)>;

  // Shows a sheet and returns it. An initial row outside the list starts at the first row.
  static std::shared_ptr<StringPicker> show(std::optional<std::string> title,
                                            std::vector<std::string> rows,
                                            std::size_t initialSelection, Success success,
                                            Cancel cancel, const std::shared_ptr<View>& origin);
  // The sheet on screen, if any (one at a time, like the platform's action sheets).
  static std::shared_ptr<StringPicker> current();

  StringPicker(std::optional<std::string> title, std::vector<std::string> rows,
               std::size_t initialSelection, Success success, Cancel cancel);
  ~StringPicker() override;

  std::string describe() const override;

  const std::optional<std::string>& title() const { return title_; }
  const std::vector<std::string>& rows() const { return rows_; }
  std::size_t selectedIndex() const { return selected_; }
  std::shared_ptr<View> origin() const { return origin_.lock(); }
  bool isShowing() const { return showing_; }

  // The user's side: turn the wheel to a row (clamped), press "done" or "cancel".
  void selectRow(std::size_t index);
  void done();
  void cancel();
  // selectRow then done.
  void pick(std::size_t index);

 private:
  void close();

  std::optional<std::string> title_;
  std::vector<std::string> rows_;
  std::size_t selected_ = 0;
  Success success_;
  Cancel cancel_;
  std::weak_ptr<View> origin_;
  bool showing_ = false;
};

}  // namespace ui
