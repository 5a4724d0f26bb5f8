// What a person sees right after a refused login: the backend's message as a toast in the
// tree, read through the program's own commands while the clock stands still.
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/CommandRunner.h"
#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "member/UserScreens.h"
#include "member/login/UserLoginViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Window.h"
#include "shell/base/BaseNavigationController.h"
#include "shell/bridge/ScreenRegistry.h"
#include "support/DemoBackends.h"
#include "support/TestEnvironment.h"

namespace {

class MemberToastCommandTest : public testsupport::PortalTest {
 protected:
  // Builds an app in-process: a fresh demo backend, configuration pointed at its root with appid
  // 1001, and the HTTP manager reset after those config changes. The user screens are registered
  // before the login controller is created, and the login controller becomes the root of a
  // navigation controller in a visible key window.
  void SetUp() override {
    PortalTest::SetUp();
    ui::Application::shared().reset();
    backend = testsupport::startDemoBackend();
    foundation::Config::reloadShared();
    foundation::Config::sharedConfig().setHostURL(backend->rootURL());
    foundation::Config::sharedConfig().setAppid("1001");
    foundation::AppHTTPManager::resetSharedManager();
    member::registerUserScreens();
    delegate = std::make_shared<foundation::AppDelegate>();
    delegate->setupDatabase();
    delegate->setWindow(ui::Window::create());
    ui::Application::shared().setDelegate(delegate);
    delegate->window()->setRootViewController(
        std::make_shared<shell::BaseNavigationController>(member::UserLoginViewController::init()));
    delegate->window()->makeKeyAndVisible();
  }
  void TearDown() override {
    // Pending work is drained before the shared application and registries are reset.
    drain();
    ui::Application::shared().reset();
    ui::SceneRegistry::shared().reset();
    shell::ScreenRegistry::shared().reset();
    PortalTest::TearDown();
    backend.reset();
    // The backend goes last, and the shared config is reloaded so this backend's host is not left
    // behind for later tests.
    foundation::Config::reloadShared();
  }
  std::unique_ptr<demo::DemoBackend> backend;
  std::shared_ptr<foundation::AppDelegate> delegate;
};

TEST_F(MemberToastCommandTest, AWrongPasswordShowsTheBackendsMessageAsAToast) {
  app::CommandRunner::Settings settings;  // the loop's own clock: it stands still here
  std::ostringstream out, err;
  app::CommandRunner runner(settings, out, err);
  std::istringstream script(
      "type nameTextField 13800000000\n"
      "type pwdTextfield wrongpass\n"
      "tap loginButton\n"
      "tree\n");
  // The script runs against the window that SetUp installed; an empty err means that every command
  // was accepted.
  runner.run(script);
  EXPECT_EQ(err.str(), "");
  EXPECT_NE(out.str().find("toast \"用户名或密码错误\""), std::string::npos) << out.str();
  // The typed password appears nowhere in the tree output.
  EXPECT_EQ(out.str().find("wrongpass"), std::string::npos);
}

}  // namespace
