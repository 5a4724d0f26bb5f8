#pragma once
// A stack of controllers under a navigation bar: push, pop, pop to, and the bar's look.
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class NavigationController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController& nav, const std::shared_ptr<ViewController>& vc,
                                      bool animated) {}
  virtual void didShowViewController(NavigationController& nav, const std::shared_ptr<ViewController>& vc,
                                     bool animated) {}
};

class NavigationController : public ViewController {
 public:
  using Stack = std::vector<std::shared_ptr<ViewController>>;

  NavigationController();
  explicit NavigationController(std::shared_ptr<ViewController> root);
  ~NavigationController() override;

  std::string describe() const override;

  // Pushes a controller. A null controller, one already on this stack, or one that belongs to
  // another container is refused with a log line; returns whether it was pushed.
  bool pushViewController(const std::shared_ptr<ViewController>& vc, bool animated);
  // Pops the top controller unless it is the root; returns it (empty when nothing popped).
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  // Pops down to `vc`; returns the popped controllers (empty, with a log line, when `vc` is not
  // on the stack).
  Stack popToViewController(const std::shared_ptr<ViewController>& vc, bool animated);
  Stack popToRootViewControllerAnimated(bool animated);
  // Replaces the stack (duplicates and nulls are dropped with a log line).
  void setViewControllers(Stack stack, bool animated);

  const Stack& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;
  // The top controller, or what it presents modally.
  std::shared_ptr<ViewController> visibleViewController() const;

  const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const { return bar_->isHidden(); }
  void setNavigationBarHidden(bool hidden, bool animated);

  // Whether the tab bar of an enclosing tab-bar controller should hide now (a controller
  // above the root asked for it).
  bool hidesBottomBar() const;

  void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  // The frame a content controller's view gets inside this controller's view.
  Rect contentFrame() const;
  // Re-lays the bar and the top controller's view (after bar or tab-bar changes).
  void layoutContent();

 private:
  bool canAdopt(const std::shared_ptr<ViewController>& vc, const char* operation) const;
  void adopt(const std::shared_ptr<ViewController>& vc);
  void release(const std::shared_ptr<ViewController>& vc);
  // Swaps the shown controller from `from` to `to`, with appearance callbacks when visible.
  void transition(const std::shared_ptr<ViewController>& from, const std::shared_ptr<ViewController>& to,
                  bool animated);

  Stack stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace ui
