#pragma once
// The base of the application's pages: the common back button on every pushed page.
#include "platform/ui/ViewController.h"

namespace shell {

class BaseViewController : public ui::ViewController {
 public:
  std::string kind() const override { return "BaseViewController"; }
  // The platform's work first, then the back item: a derived page that calls this first
  // finds the back item installed, and left items it sets later replace it.
  void viewDidLoad() override;
};

}  // namespace shell
