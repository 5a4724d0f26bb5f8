#pragma once
// Launches demo portals with the overflow screens registered and a small stand-in login
// screen in the screen registry (the real one lives in the member layer).
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/UserController.h"
#include "foundation/models/UserModel.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/more/OverflowScreens.h"
#include "shell/shell/AppViewModel.h"
#include "shell/shell/ShellLaunch.h"

namespace overflowtest {

// A login screen that logs the member in and calls its finished block when told to.
class StandInLogin : public ui::ViewController {
 public:
  explicit StandInLogin(shell::ScreenRegistry::LoginFinished finished) : finished_(std::move(finished)) {}
  std::string kind() const override { return "StandInLogin"; }
  bool hasFinishedBlock() const { return static_cast<bool>(finished_); }
  void succeed() {
    foundation::UserController::sharedUserController().setUserModel(std::make_shared<foundation::UserModel>());
    if (finished_) finished_(nlohmann::json::object());
  }

 private:
  shell::ScreenRegistry::LoginFinished finished_;
};

class StandInMessages : public ui::ViewController {
 public:
  std::string kind() const override { return "StandInMessages"; }
};

class OverflowTest : public shelltest::ShellLaunchTest {
 protected:
  void SetUp() override {
    ShellLaunchTest::SetUp();
    shell::overflow_screens::registerAll();
    foundation::UserController::sharedUserController().setUserModel(nullptr);
    shell::ScreenRegistry::shared().reset();
    shell::ScreenRegistry::shared().setLoginScreenFactory([this](shell::ScreenRegistry::LoginFinished finished) {
      auto screen = std::make_shared<StandInLogin>(std::move(finished));
      lastLogin_ = screen;
      return screen;
    });
  }
  void TearDown() override {
    shell::ScreenRegistry::shared().reset();
    foundation::UserController::sharedUserController().setUserModel(nullptr);
    base::NotificationCenter::defaultCenter().removeAll();
    ShellLaunchTest::TearDown();
  }

  // Launches the demo portal and waits until the shell has been handed over.
  void launchDemo(const std::string& appid) {
    configureDemo(appid);
    launch();
    ASSERT_TRUE(runUntilShellComplete());
    advance(shell::AppViewModel::kHandOverDelay);
    ASSERT_TRUE(model_->isHandedOver());
    drain();
  }

  void logIn() {
    foundation::UserController::sharedUserController().setUserModel(std::make_shared<foundation::UserModel>());
  }

  std::shared_ptr<ui::NavigationController> tab(int index) const {
    auto tabs = model_->tabBarController();
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().at(static_cast<std::size_t>(index)));
  }
  std::shared_ptr<StandInLogin> lastLogin() const { return lastLogin_.lock(); }

  std::weak_ptr<StandInLogin> lastLogin_;
};

}  // namespace overflowtest
