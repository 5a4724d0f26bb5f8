#pragma once
// A tab-bar controller that shows the overflow modules itself (templates 2 and 3) and so
// takes the more list from the shell.
#include <memory>
#include <vector>

namespace ui {
class ViewController;
}

namespace shell {

class MoreListTabBar {
 public:
  virtual ~MoreListTabBar() = default;
  virtual void reloadCollectionViewWithArray(const std::vector<std::shared_ptr<ui::ViewController>>& controllers) = 0;
  // An overflow controller's tab bar item has changed (its icon arrived, however late): what
  // shows the controller shows the new item.
  virtual void reloadCollectionItemWithController(const std::shared_ptr<ui::ViewController>& controller) {}
};

}  // namespace shell
