/*
 * A container controller that stacks three full-screen layers (background image, left menu,
 * content) and shows the menu by sliding the content aside. install adds a child to the controller
 * tree and puts its view in the matching layer, but only once the container's view is loaded;
 * loadView installs children set earlier. Showing or hiding the menu and swapping the content send
 * appearance calls only while the container is visible. One shared instance is kept behind a
 * mutex.
 */
#include "platform/ui/SideMenuContainer.h"

#include <mutex>

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

// How far the content slides aside while the menu shows, as a share of the width.
constexpr double kContentOffset = 0.75;

// Guards only creation and reset of the shared instance; the container's own methods take no lock.
std::mutex gSharedMutex;
std::shared_ptr<SideMenuContainer> gShared;

}  // namespace

std::shared_ptr<SideMenuContainer> SideMenuContainer::sharedInstance() {
  std::lock_guard lock(gSharedMutex);
  if (!gShared) gShared = std::make_shared<SideMenuContainer>();
  return gShared;
}

void SideMenuContainer::resetSharedInstance() {
  std::shared_ptr<SideMenuContainer> old;
  {
    std::lock_guard lock(gSharedMutex);
    // The old instance is moved out under the lock and released when old leaves scope after the
    // lock is dropped, so its destructor runs without the mutex held; callers still holding it
    // keep it alive.
    old.swap(gShared);
  }
}

SideMenuContainer::SideMenuContainer() {
  backgroundView_ = std::make_shared<ImageView>();
  backgroundView_->setName("sideMenuBackground");
  menuContainer_ = std::make_shared<View>();
  menuContainer_->setName("sideMenuMenu");
  menuContainer_->setHidden(true);
  contentContainer_ = std::make_shared<View>();
  contentContainer_->setName("sideMenuContent");
}

SideMenuContainer::~SideMenuContainer() = default;

void SideMenuContainer::loadView() {
  const Rect bounds = Screen::main().bounds();
  auto root = std::make_shared<View>(bounds);
  // Order of addition sets the stacking: background at the back, then the menu, then the content
  // on top, covering the menu until it slides aside.
  for (const auto& v : {std::static_pointer_cast<View>(backgroundView_), menuContainer_,
                        contentContainer_}) {
    v->setFrame(Rect(0, 0, bounds.width(), bounds.height()));
    root->addSubview(v);
  }
  setView(root);
  // The setters install children only once the view is loaded, so children assigned earlier are
  // installed here.
  if (leftMenu_) install(leftMenu_, menuContainer_);
  if (content_) install(content_, contentContainer_);
  placeContent();
}

void SideMenuContainer::install(const std::shared_ptr<ViewController>& child,
                                const std::shared_ptr<View>& into) {
  addChildViewController(child);
  auto childView = child->view();
  childView->setFrame(into->bounds());
  into->addSubview(childView);
  // A navigation controller lays out its own content; any other child gets a layout pass only if
  // it is marked as needing one.
  if (auto* nav = dynamic_cast<NavigationController*>(child.get())) nav->layoutContent();
  else if (childView->needsLayout()) childView->layoutIfNeeded();
}

void SideMenuContainer::uninstall(const std::shared_ptr<ViewController>& child) {
  if (child->isViewLoaded()) child->view()->removeFromSuperview();
  child->removeFromParentViewController();
}

void SideMenuContainer::placeContent() {
  // Before the view is loaded, the screen bounds give the size. With a 320-point width and the
  // menu shown, the content moves to x = 320 * 0.75 = 240, leaving 80 points of it on screen.
  const Rect area = isViewLoaded() ? view()->bounds() : Screen::main().bounds();
  const double x = menuVisible_ ? area.width() * kContentOffset : 0;
  contentContainer_->setFrame(Rect(x, 0, area.width(), area.height()));
  menuContainer_->setHidden(!menuVisible_);
}

void SideMenuContainer::setContentViewController(std::shared_ptr<ViewController> controller,
                                                 bool animated) {
  if (controller == content_) return;
  const bool showing = isVisible();
  auto old = content_;
  content_ = std::move(controller);
  // The old content gets disappear calls around its removal and the new one appear calls around
  // its install, both only while visible. If the view is not loaded yet, the new content waits for
  // loadView.
  if (old) {
    if (showing) old->beginAppearanceTransition(false, animated);
    uninstall(old);
    if (showing) old->endAppearanceTransition();
  }
  if (content_ && isViewLoaded()) {
    if (showing) content_->beginAppearanceTransition(true, animated);
    install(content_, contentContainer_);
    if (showing) content_->endAppearanceTransition();
  }
}

void SideMenuContainer::setLeftMenuViewController(std::shared_ptr<ViewController> controller) {
  // Swapping the menu sends no appearance calls, even while the menu is shown.
  if (controller == leftMenu_) return;
  if (leftMenu_) uninstall(leftMenu_);
  leftMenu_ = std::move(controller);
  if (leftMenu_ && isViewLoaded()) install(leftMenu_, menuContainer_);
}

void SideMenuContainer::presentLeftMenuViewController() {
  if (!leftMenu_ || menuVisible_) return;
  view();  // the menu needs its place in the tree
  const bool showing = isVisible();
  if (showing) leftMenu_->beginAppearanceTransition(true, true);
  // The flag is set before placeContent, which reads it to slide the content and unhide the menu
  // layer.
  menuVisible_ = true;
  placeContent();
  if (showing) leftMenu_->endAppearanceTransition();
}

void SideMenuContainer::hideMenuViewController() {
  if (!menuVisible_) return;
  const bool showing = isVisible();
  if (showing && leftMenu_) leftMenu_->beginAppearanceTransition(false, true);
  menuVisible_ = false;
  placeContent();
  if (showing && leftMenu_) leftMenu_->endAppearanceTransition();
}

void SideMenuContainer::setBackgroundImage(ImagePtr image) {
  backgroundImage_ = image;
  backgroundView_->setImage(std::move(image));
}

StatusBarStyle SideMenuContainer::preferredStatusBarStyle() const {
  // While the menu is shown its own style wins; otherwise the content decides, with Default when
  // there is no content.
  if (menuVisible_) return menuStatusBarStyle_;
  return content_ ? content_->preferredStatusBarStyle() : StatusBarStyle::Default;
}

std::vector<std::shared_ptr<ViewController>> SideMenuContainer::appearanceChildren() const {
  std::vector<std::shared_ptr<ViewController>> children;
  if (content_) children.push_back(content_);
  // The menu counts as an appearance child only while shown, matching the calls sent by present
  // and hide.
  if (leftMenu_ && menuVisible_) children.push_back(leftMenu_);
  return children;
}

std::string SideMenuContainer::describe() const {
  std::string out = menuVisible_ ? "menu=shown" : "menu=hidden";
  if (shadowEnabled_) out += " shadow=on";
  if (backgroundImage_) out += " background=" + backgroundImage_->describe();
  return out;
}

}  // namespace ui
