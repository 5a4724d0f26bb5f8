/*
 * Runs the life of a bottom sheet that picks one string. show cancels any sheet still up, builds
 * the new one, frames it across the bottom of the origin's outermost view and records it in a
 * process-wide weak slot; current() reads that slot back only while the sheet still shows. done
 * and cancel both go through close, which clears showing_, detaches the view and empties the slot
 * if it still names this sheet, and then each calls its callback, so a second done or cancel does
 * nothing.
 */
#include "platform/ui/StringPicker.h"

#include <algorithm>

#include "platform/ui/Screen.h"

namespace ui {

namespace {

// Fixed sheet height; show puts the sheet's top this far above the host's bottom edge.
constexpr double kSheetHeight = 260;

// Weak, so the slot alone keeps no sheet alive; current() also checks showing_ because a closed
// sheet can still be held elsewhere.
std::weak_ptr<StringPicker>& currentSlot() {
  static std::weak_ptr<StringPicker> slot;
  return slot;
}

}  // namespace

// rows_ is declared before selected_, so the range check reads the moved-in list: initialSelection
// 5 with 3 rows starts at row 0, and with no rows selected_ is 0 but is never used as an index.
StringPicker::StringPicker(std::optional<std::string> title, std::vector<std::string> rows,
                           std::size_t initialSelection, Success success, Cancel cancel)
    : title_(std::move(title)),
      rows_(std::move(rows)),
      selected_(initialSelection < rows_.size() ? initialSelection : 0),
      success_(std::move(success)),
      cancel_(std::move(cancel)) {
  setBackgroundColor(Color::whiteColor());
}

StringPicker::~StringPicker() = default;

std::shared_ptr<StringPicker> StringPicker::show(std::optional<std::string> title,
                                                 std::vector<std::string> rows,
                                                 std::size_t initialSelection, Success success,
                                                 Cancel cancel,
                                                 const std::shared_ptr<View>& origin) {
  // A sheet still up is cancelled by the new one, as a second action sheet would.
  if (auto previous = current()) previous->cancel();

  auto picker = std::make_shared<StringPicker>(std::move(title), std::move(rows),
                                               initialSelection, std::move(success),
                                               std::move(cancel));
  // The origin is held weakly, so the sheet does not keep its origin view alive.
  picker->origin_ = origin;
  // The sheet goes on the origin's outermost view (its window when it has one).
  std::shared_ptr<View> host = origin;
  while (host && host->superview()) host = host->superview();
  // Example: a 320x480 host gives the frame (0, 220, 320, 260); with no host the screen bounds
  // size the sheet, but it is added to no view.
  const Rect area = host ? host->bounds() : Screen::main().bounds();
  picker->setFrame(Rect(0, area.height() - kSheetHeight, area.width(), kSheetHeight));
  if (host) host->addSubview(picker);
  picker->showing_ = true;
  // Recorded only after any earlier sheet was cancelled, so the slot names at most one showing
  // sheet.
  currentSlot() = picker;
  return picker;
}

std::shared_ptr<StringPicker> StringPicker::current() {
  auto picker = currentSlot().lock();
  return picker && picker->showing_ ? picker : nullptr;
}

void StringPicker::selectRow(std::size_t index) {
  if (rows_.empty()) return;
  // Clamps to the last row, e.g. index 9 on 3 rows selects row 2; an empty list leaves selected_
  // unchanged.
  selected_ = std::min(index, rows_.size() - 1);
}

void StringPicker::close() {
  showing_ = false;
  // Needs the sheet to be owned by a shared_ptr, as show makes it; the reference keeps it alive
  // while it leaves its superview.
  auto keep = shared_from_this();
  removeFromSuperview();
  // Clears the slot only when it still names this sheet, so closing an older sheet never forgets a
  // newer one.
  if (currentSlot().lock().get() == this) currentSlot().reset();
}

void StringPicker::done() {
  // showing_ is cleared in close before any callback runs, so a callback that calls done or cancel
  // again does nothing.
  if (!showing_) return;
  close();
  // With nothing to pick there is no index to report; the sheet closes as cancelled.
  if (rows_.empty()) {
    if (cancel_) cancel_(*this);
    return;
  }
  if (success_) success_(*this, selected_, rows_[selected_]);
}

void StringPicker::cancel() {
  if (!showing_) return;
  close();
  if (cancel_) cancel_(*this);
}

void StringPicker::pick(std::size_t index) {
  selectRow(index);
  done();
}

std::string StringPicker::describe() const {
  std::string out;
  if (title_) out += "title=\"" + *title_ + "\" ";
  out += "rows=" + std::to_string(rows_.size());
  // Example output: title="Size" rows=3 selected=1 "M".
  if (!rows_.empty()) out += " selected=" + std::to_string(selected_) + " \"" + rows_[selected_] + "\"";
  return out;
}

}  // namespace ui
