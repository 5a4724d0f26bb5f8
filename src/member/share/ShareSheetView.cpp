/*
 * Shows the share client's current sheet as a full-window view, with the platform buttons in rows
 * of four above a full-width cancel bar. follow() is the entry point: it removes any view shown
 * before, which is tracked through a weak pointer, and builds a new view sized to the key window
 * when a sheet is showing. Taps never change the view directly; they call the share client, whose
 * sheet observer is follow().
 */
#include "member/share/ShareSheetView.h"

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace member {

namespace {

// Weak, so this slot never keeps a removed view alive; once the view is gone, lock() yields null
// and follow() has nothing to take away.
std::weak_ptr<ShareSheetView>& showingView() {
  static std::weak_ptr<ShareSheetView> view;
  return view;
}

}  // namespace

ShareSheetView::ShareSheetView(services::ShareClient::Sheet sheet) : sheet_(std::move(sheet)) {
  setName("shareSheet");
  // One button per platform, named by the share client's own platform name; a tap hands the
  // sheet's text to the client, which closes the sheet.
  for (const auto& platform : sheet_.platforms) {
    auto button = ui::Button::create();
    button->setTitle(platform);
    // The lambda holds its own copy of the platform name, so it does not depend on sheet_.
    button->addTarget(ui::ControlEventTouchUpInside,
                      [platform](ui::Control&) { services::ShareClient::shared().choosePlatform(platform); });
    addSubview(button);
  }
  // Added after every platform button, so setFrame can take the first count subviews to be the
  // platform buttons in sheet_ order.
  cancelButton_ = ui::Button::create();
  cancelButton_->setTitle(std::string(kCancelTitle));
  cancelButton_->addTarget(ui::ControlEventTouchUpInside,
                           [](ui::Control&) { services::ShareClient::shared().dismissSheet(); });
  addSubview(cancelButton_);
}

void ShareSheetView::setFrame(const ui::Rect& frame) {
  ui::View::setFrame(frame);
  // The platforms in rows of kColumns at the bottom of the screen, "取消" under them.
  const std::size_t count = sheet_.platforms.size();
  // Rounds up: 5 platforms in 4 columns make 2 rows, 4 make 1, and 0 make 0.
  const std::size_t rows = (count + kColumns - 1) / kColumns;
  const double width = frame.width() / kColumns;
  // Top of the first row, so the grid ends where the cancel bar begins. For example, a frame 600
  // high with 5 platforms gives 600 - 44 - 2 * 80 = 396.
  double top = frame.height() - kCancelHeight - static_cast<double>(rows) * kButtonHeight;
  // i % kColumns picks the column and i / kColumns the row; the second bound stops at the subviews
  // actually present.
  for (std::size_t i = 0; i < count && i < subviews().size(); ++i) {
    subviews()[i]->setFrame(ui::Rect(static_cast<double>(i % kColumns) * width,
                                     top + static_cast<double>(i / kColumns) * kButtonHeight, width, kButtonHeight));
  }
  cancelButton_->setFrame(ui::Rect(0, frame.height() - kCancelHeight, frame.width(), kCancelHeight));
}

std::string ShareSheetView::describe() const {
  std::string platforms;
  for (const auto& p : sheet_.platforms) platforms += (platforms.empty() ? "" : ", ") + p;
  return "over " + sheet_.controller + " platforms=[" + platforms + "] (tap a platform to share; share-close closes it)";
}

void ShareSheetView::follow(const std::optional<services::ShareClient::Sheet>& showing) {
  // The earlier view goes first, even when the same sheet shows again, so only one sheet view is
  // on screen.
  if (auto view = showingView().lock()) view->removeFromSuperview();
  showingView().reset();
  if (!showing) return;
  auto window = ui::Application::shared().keyWindow();
  // With no key window nothing is shown, and showingView() stays empty.
  if (!window) return;
  auto view = std::make_shared<ShareSheetView>(*showing);
  view->setFrame(window->bounds());
  window->addSubview(view);
  showingView() = view;
}

}  // namespace member
