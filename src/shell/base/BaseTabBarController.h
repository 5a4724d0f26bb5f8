#pragma once
// The common base of the application's tab-bar controllers (the template tab bars derive
// from it); it adds nothing to the platform's.
#include "platform/ui/TabBarController.h"

namespace shell {

class BaseTabBarController : public ui::TabBarController {
 public:
  std::string kind() const override { return "BaseTabBarController"; }
};

}  // namespace shell
