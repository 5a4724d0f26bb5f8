#pragma once
// The navigation controller every module page sits in: the template's "nav_bg" bar image
// from creation (until the shell sets the portal's header image) and an opaque bar, so
// pages are laid out below it.
#include <memory>

#include "platform/ui/NavigationController.h"

namespace shell {

class BaseNavigationController : public ui::NavigationController {
 public:
  BaseNavigationController();
  explicit BaseNavigationController(std::shared_ptr<ui::ViewController> root);

  std::string kind() const override { return "BaseNavigationController"; }
  void viewDidLoad() override;

  // The bar's background image for the default metrics; nullptr removes it.
  void setNavigationBarImage(std::shared_ptr<ui::Image> image);

 private:
  void setUp();
};

}  // namespace shell
