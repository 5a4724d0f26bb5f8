/*
 * Fixture that starts the application as a process start would, against a backend chosen by the
 * test. SetUp and TearDown reset the shared singletons (application, alerts, side menu, template
 * factories, share and push handling, call log) so no state carries from one test to the next, and
 * SetUp registers the shell view model with the app delegate. A test first calls configure or
 * configureDemo, which writes an edited copy of the AppConfig plist into the home folder and
 * points the bundle at it. It then calls launch, which builds a new delegate and keeps its view
 * model. runUntilShellComplete and root read model_ and delegate_, so they need launch to have
 * run.
 */
#include "shell/shell/ShellLaunch.h"

#include "demo/src/DemoBackend.h"
#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "foundation/PushHandling.h"
#include "foundation/ShareHandling.h"
#include "platform/base/Bundle.h"
#include "platform/base/Directories.h"
#include "platform/base/PropertyList.h"
#include "platform/services/CallLog.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/Window.h"
#include "shell/shell/AppViewModel.h"
#include "shell/templates/TemplateModel.h"

namespace shelltest {

demo::DemoBackend& demoBackend() {
  // Started once and kept to the end of the process: stopping a server waits out the
  // keep-alive time of the client's pooled connections.
  static demo::DemoBackend* backend = [] {
    demo::DemoBackend::Options options;
    options.hashIterations = 1;
    auto* b = new demo::DemoBackend(options);
    // Started before the first caller gets the reference, so rootURL is ready as soon as
    // demoBackend returns.
    b->start();
    return b;
  }();
  return *backend;
}

void ShellLaunchTest::SetUp() {
  PortalTest::SetUp();
  ui::Application::shared().reset();
  ui::AlertRegistry::shared().reset();
  ui::SideMenuContainer::resetSharedInstance();
  shell::TemplateModel::resetFactories();
  foundation::ShareHandling::resetToDefaults();
  foundation::PushHandling::resetToDefaults();
  services::CallLog::shared().clear();
  shell::AppViewModel::registerWithAppDelegate();
}

void ShellLaunchTest::TearDown() {
  // Pending work runs before the singletons it could touch are reset.
  drain();
  ui::Application::shared().reset();
  ui::AlertRegistry::shared().reset();
  ui::SideMenuContainer::resetSharedInstance();
  shell::TemplateModel::resetFactories();
  // Restores the default icon download timeout, in case a test shortened it.
  shell::AppViewModel::setIconDownloadTimeout(shell::AppViewModel::kIconDownloadTimeout);
  model_.reset();
  delegate_.reset();
  // The launch styles the whole interface; later suites expect the platform's defaults.
  ui::Appearance::shared().reset();
  ui::TabBarItem::resetAppearance();
  foundation::ShareHandling::resetToDefaults();
  PortalTest::TearDown();
}

void ShellLaunchTest::configure(const std::string& appid, const std::string& host) {
  // Clears earlier overrides so propertyList reads the bundled AppConfig rather than a previous
  // test's copy.
  base::Bundle::main().clearOverrides();
  auto config = base::Bundle::main().propertyList("AppConfig");
  ASSERT_TRUE(config.has_value());
  (*config)["appid"] = appid;
  (*config)["host"] = host;
  // The edited plist goes in the home folder, and the bundle resource is redirected to it.
  const auto file = home() / "AppConfig.plist";
  ASSERT_TRUE(base::writeFileAtomically(file, base::plist::write(*config)));
  base::Bundle::main().overrideResource("AppConfig", "plist", file);
  // Config and the shared HTTP manager are rebuilt here; without this they would keep the appid
  // and host from the earlier load.
  foundation::Config::reloadShared();
  foundation::AppHTTPManager::resetSharedManager();
}

void ShellLaunchTest::configureDemo(const std::string& appid) { configure(appid, demoBackend().rootURL()); }

void ShellLaunchTest::launch() {
  // Resetting first lets a test launch twice, like a second process start on the same home folder.
  ui::Application::shared().reset();
  delegate_ = std::make_shared<foundation::AppDelegate>();
  ui::Application::shared().setDelegate(delegate_);
  ui::Application::shared().launch();
  // The delegate's view model must be an AppViewModel; if it is not, the cast gives null and the
  // assert below fails the test.
  model_ = std::dynamic_pointer_cast<shell::AppViewModel>(delegate_->appViewModel());
  ASSERT_NE(model_, nullptr);
}

bool ShellLaunchTest::runUntilShellComplete() {
  // Waiting stops on either outcome. The result is true only if the shell completed: a failed
  // description or a runUntil timeout gives false.
  return runUntil([this] { return model_->isShellComplete() || model_->descriptionFailed(); }) &&
         model_->isShellComplete();
}

std::shared_ptr<ui::ViewController> ShellLaunchTest::root() const {
  return delegate_->window()->rootViewController();
}

}  // namespace shelltest
