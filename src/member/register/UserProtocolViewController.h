#pragma once
// The terms page: the portal's agreement page in a web page container, loaded through the
// member-session rule and without control bars.
#include <memory>
#include <string>

#include "shell/web/UIWebViewController.h"

namespace member {

class UserProtocolViewController : public shell::UIWebViewController {
 public:
  static constexpr const char* kScene = "UserProtocolViewController";

  // The scene of the "User" interface; nullptr when it is not registered.
  static std::shared_ptr<UserProtocolViewController> init();
  // The agreement page of the configured backend root and application id.
  static std::string agreementURL();

  std::string kind() const override { return "UserProtocolViewController"; }
  void viewDidLoad() override;
};

}  // namespace member
