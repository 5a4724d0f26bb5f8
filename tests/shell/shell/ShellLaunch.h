#pragma once
// Launches the application against a backend on 127.0.0.1 (the suite's demo backend or a
// test's own server) on the manual clock, with the shell's view model registered.
#include <memory>
#include <string>

#include "support/TestEnvironment.h"

namespace demo {
class DemoBackend;
}
namespace foundation {
class AppDelegate;
}
namespace ui {
class ViewController;
}

namespace shell {
class AppViewModel;
}

namespace shelltest {

// One demo backend for the whole suite: each test picks its portal by application id.
demo::DemoBackend& demoBackend();

class ShellLaunchTest : public testsupport::PortalTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Points the configuration at `host` with application id `appid`.
  void configure(const std::string& appid, const std::string& host);
  void configureDemo(const std::string& appid);
  // A fresh delegate and application launch (a new process start, same home folder).
  void launch();
  // Runs until the shell is complete (or the description failed).
  bool runUntilShellComplete();

  std::shared_ptr<ui::ViewController> root() const;

  std::shared_ptr<foundation::AppDelegate> delegate_;
  std::shared_ptr<shell::AppViewModel> model_;
};

}  // namespace shelltest
