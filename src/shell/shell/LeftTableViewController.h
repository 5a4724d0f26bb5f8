#pragma once
// The side menu of template 7: one row per module of the portal description, each row
// belonging to the navigation controller of the same index in `viewControllers`.
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace shell {

class LeftTableViewController : public ui::ViewController {
 public:
  using Controllers = std::vector<std::shared_ptr<ui::ViewController>>;
  std::string kind() const override { return "LeftTableViewController"; }
  // One navigation controller per module, in module order; set by the shell.
  const Controllers& viewControllers() const { return viewControllers_; }
  void setViewControllers(Controllers controllers) { viewControllers_ = std::move(controllers); }

 private:
  Controllers viewControllers_;
};

}  // namespace shell
