#include "member/share/ShareSheetView.h"

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace member {

namespace {

std::weak_ptr<ShareSheetView>& showingView() {
  static std::weak_ptr<ShareSheetView> view;
  return view;
}

}  // namespace

ShareSheetView::ShareSheetView(services::ShareClient::Sheet sheet) : sheet_(std::move(sheet)) {
  setName("shareSheet");
}

std::string ShareSheetView::describe() const {
  std::string platforms;
  for (const auto& p : sheet_.platforms) platforms += (platforms.empty() ? "" : ", ") + p;
  return "over " + sheet_.controller + " platforms=[" + platforms + "] (share-close closes it)";
}

void ShareSheetView::follow(const std::optional<services::ShareClient::Sheet>& showing) {
  if (auto view = showingView().lock()) view->removeFromSuperview();
  showingView().reset();
  if (!showing) return;
  auto window = ui::Application::shared().keyWindow();
  if (!window) return;
  auto view = std::make_shared<ShareSheetView>(*showing);
  view->setFrame(window->bounds());
  window->addSubview(view);
  showingView() = view;
}

}  // namespace member
