/*
 * Implements the window that hosts its root controller's view as a page filling its bounds. A
 * change of root, or the first showing, is wrapped in appearance transitions, but only once the
 * window is visible. Until then a root is only stored, and makeKeyAndVisible adds its page later.
 */
#include "platform/ui/Window.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace ui {

Window::Window() : View(Screen::main().bounds()) {}
Window::Window(const Rect& frame) : View(frame) {}
Window::~Window() = default;

std::shared_ptr<Window> Window::create() { return std::make_shared<Window>(); }

// Gives "key visible", "key", "visible" or an empty string.
std::string Window::describe() const {
  std::string s = isKeyWindow() ? "key" : "";
  if (visible_) s += s.empty() ? "visible" : " visible";
  return s;
}

bool Window::isKeyWindow() const {
  auto key = Application::shared().keyWindow();
  return key && key.get() == this;
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
  if (root == root_) return;
  auto old = root_;
  // Loads the new root's view before either transition begins. The old page is removed only while
  // it is still this window's subview.
  if (visible_ && root) root->view();
  if (visible_) {
    if (old) old->beginAppearanceTransition(false, false);
    if (root) root->beginAppearanceTransition(true, false);
  }
  if (old && old->isViewLoaded() && old->view()->superviewPtr() == this) old->view()->removeFromSuperview();
  root_ = std::move(root);
  if (root_ && visible_) {
    auto page = root_->view();
    page->setFrame(bounds());
    addSubview(page);
  }
  if (visible_) {
    if (old) old->endAppearanceTransition();
    if (root_) root_->endAppearanceTransition();
  }
}

void Window::makeKeyAndVisible() {
  Application::shared().makeKeyWindow(std::static_pointer_cast<Window>(weak_from_this().lock()));
  // Each call makes the window key again, but the root is shown only on the first call.
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    auto page = root_->view();
    page->setFrame(bounds());
    if (page->superviewPtr() != this) addSubview(page);
    root_->endAppearanceTransition();
  }
}

void Window::layoutSubviews() {
  // A root whose view is not yet loaded is not made to load here.
  if (root_ && root_->isViewLoaded()) root_->view()->setFrame(bounds());
}

}  // namespace ui
