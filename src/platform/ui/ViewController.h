#pragma once
// The headless view controller: loads its view lazily, receives appearance callbacks from its
// container, and carries the navigation and tab-bar items that containers show.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

class ViewController : public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  virtual ~ViewController();
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // Class name shown in dumps.
  virtual std::string kind() const;
  // Extra text for dumps; empty when nothing to add.
  virtual std::string describe() const { return {}; }

  // The root view, loaded on first access: loadView() then viewDidLoad(), once.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the root view (from loadView(), or later to drop it).
  void setView(std::shared_ptr<View> view);
  // Makes the root view; the default is a plain view as large as the main screen.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  virtual void viewWillLayoutSubviews() {}
  virtual void viewDidLayoutSubviews() {}
  virtual void didReceiveMemoryWarning() {}

  // Appearance transitions, driven by containers, windows and presentation. Repeated calls in
  // the same direction are ignored, so each callback runs once per real change.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  bool isVisible() const { return state_ == State::Appeared; }
  // Child controllers whose appearance follows this one's (the default: every child added with
  // addChildViewController; containers answer the child they show).
  virtual std::vector<std::shared_ptr<ViewController>> appearanceChildren() const { return children_; }

  // Title; virtual so that pages can show it their own way.
  const std::string& title() const { return title_; }
  virtual void setTitle(const std::string& title);

  std::shared_ptr<NavigationItem> navigationItem();
  std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item) { tabBarItem_ = std::move(item); }
  bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
  void setHidesBottomBarWhenPushed(bool h) { hidesBottomBarWhenPushed_ = h; }
  virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }

  // Containment. Parents are back pointers cleared when the child leaves or the parent goes.
  std::shared_ptr<ViewController> parentViewController() const;
  ViewController* parentPtr() const { return parent_; }
  // The nearest navigation / tab-bar controller above this one (empty when none).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;
  const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
  void addChildViewController(const std::shared_ptr<ViewController>& child);
  void removeFromParentViewController();

  // Modal presentation: one presented controller per presenter, presented over it at once.
  void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses the controller this one presented, or, when it presents nothing, itself.
  void dismissViewController(bool animated, std::function<void()> completion = {});
  std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
  std::shared_ptr<ViewController> presentingViewController() const;

  // Segues of the scene registry: pushes the registered destination on this controller's
  // navigation controller after prepareForSegue. Returns the destination or nullptr.
  std::shared_ptr<ViewController> performSegueWithIdentifier(const std::string& identifier);
  virtual void prepareForSegue(const std::string& identifier, const std::shared_ptr<ViewController>& destination) {}

  // Typed shared_from_this() for controllers that act as delegates of their views.
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

  // Containers use these to adopt and release children.
  void setParent(ViewController* parent) { parent_ = parent; }

 private:
  enum class State { Disappeared, Appearing, Appeared, Disappearing };
  State state_ = State::Disappeared;
  std::shared_ptr<View> view_;
  bool loading_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  bool hidesBottomBarWhenPushed_ = false;
  ViewController* parent_ = nullptr;
  ViewController* presenting_ = nullptr;
  std::shared_ptr<ViewController> presented_;
  std::vector<std::shared_ptr<ViewController>> children_;
};

}  // namespace ui
