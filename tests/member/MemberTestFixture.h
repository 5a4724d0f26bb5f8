#pragma once
// Fixture for the member screens: the demo backend (one per suite), an application delegate
// with its store on a real SQLite file and a portal description the test builds, the member
// scenes registered, and a window whose navigation controller the screens are pushed on.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "demo/src/DemoBackend.h"
#include "foundation/AppDelegate.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "foundation/ShellViewModel.h"
#include "foundation/UserController.h"
#include "foundation/UserStore.h"
#include "foundation/models/AppInfoModel.h"
#include "member/UserScreens.h"
#include "platform/base/Log.h"
#include "platform/services/ShareClient.h"
#include "platform/store/KeyValueConnection.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ReadTransaction.h"
#include "platform/ui/AlertRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageLoading.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SceneRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringPicker.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/base/BaseNavigationController.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/conveniences/Hud.h"
#include "shell/templates/TemplateModel.h"
#include "support/DemoBackends.h"
#include "support/DescriptionViewModel.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

namespace membertest {

using testsupport::DescriptionViewModel;

class MemberTest : public testsupport::PortalTest {
 protected:
  static void SetUpTestSuite() { backend = testsupport::startDemoBackend(); }
  static void TearDownTestSuite() { backend.reset(); }

  void SetUp() override {
    PortalTest::SetUp();
    resetAll();
    viewModel = std::make_shared<DescriptionViewModel>();
    delegate = std::make_shared<foundation::AppDelegate>();
    delegate->setAppViewModel(viewModel);
    delegate->setupDatabase();
    ASSERT_TRUE(delegate->database());
    ui::Application::shared().setDelegate(delegate);
    useBackend(backend->rootURL());
    describe({{"thirdpartylogin", "1"}, {"wxthirdpartylogin", "1"}});
    member::registerUserScreens();

    root = std::make_shared<ui::ViewController>();
    navigation = std::make_shared<shell::BaseNavigationController>(root);
    window = ui::Window::create();
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    drain();
    window.reset();
    navigation.reset();
    root.reset();
    PortalTest::TearDown();
    resetAll();
  }

  static void resetAll() {
    ui::Application::shared().reset();
    ui::AlertRegistry::shared().reset();
    ui::Screen::main().reset();
    ui::NavigationItem::setLeftBarButtonItemSetter({});
    ui::ImageLoading::buttonCache().clear();
    ui::ImageLoading::imageViewCache().clear();
    ui::SceneRegistry::shared().reset();
    shell::ScreenRegistry::shared().reset();
    shell::TemplateModel::resetFactories();
    services::ShareClient::shared().reset();
    foundation::UserController::sharedUserController().setUserModel(nullptr);
    foundation::Config::reloadShared();
  }

  void useBackend(const std::string& rootURL) {
    foundation::Config::sharedConfig().setHostURL(rootURL);
    foundation::Config::sharedConfig().setAppid("1001");
    foundation::AppHTTPManager::resetSharedManager();
  }

  std::shared_ptr<foundation::AppInfoModel> describe(const nlohmann::json& object) {
    auto result = foundation::AppInfoModel::fromJSON(object);
    EXPECT_TRUE(result.ok()) << object.dump();
    viewModel->info = result.value();
    return viewModel->info;
  }

  // Pushes a screen on the window's navigation controller and lets it appear.
  template <typename Screen>
  std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    navigation->pushViewController(screen, false);
    drain();
    return screen;
  }

  std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

  // The text of the newest overlay showing in the controller's view ("" when none shows).
  static std::string toast(ui::ViewController& controller) {
    std::string text;
    for (auto& v : controller.view()->subviews())
      if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(v); hud && hud->isVisible()) text = hud->text();
    return text;
  }
  static bool overlayShowing(ui::ViewController& controller) {
    for (auto& v : controller.view()->subviews())
      if (auto hud = std::dynamic_pointer_cast<ui::ProgressHUD>(v); hud && hud->isVisible()) return true;
    return false;
  }
  // Lets a toast go away, as a person waits for it before the next tap.
  void passToast() { advance(shell::hud::kToastSeconds + 0.1); }

  // Types into a field as a person would, starting from an empty field.
  static void fill(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    ASSERT_TRUE(field);
    field->setText("");
    if (!text.empty()) {
      EXPECT_TRUE(ui::Driver::type(*field, text)) << field->name() << ": " << ui::Driver::lastRefusal();
    }
    field->resignFirstResponder();
  }
  static bool tap(const std::shared_ptr<ui::Button>& button) {
    const bool tapped = button && ui::Driver::tap(std::static_pointer_cast<ui::Control>(button));
    if (button && !tapped) ADD_FAILURE() << "tap on " << button->name() << " refused: " << ui::Driver::lastRefusal();
    return tapped;
  }

  // Member requests the backend received for `action` since the last clear.
  static std::vector<demo::DemoBackend::RecordedRequest> memberRequests(const std::string& action) {
    std::vector<demo::DemoBackend::RecordedRequest> out;
    for (const auto& r : backend->requests()) {
      auto m = r.query.find("m");
      auto a = r.query.find("a");
      if (r.method == "POST" && m != r.query.end() && m->second == "member" && a != r.query.end() &&
          a->second == action)
        out.push_back(r);
    }
    return out;
  }

  std::shared_ptr<store::KeyValueConnection> connection() const { return delegate->database()->newConnection(); }
  foundation::UserStore::Login remembered() const { return foundation::UserStore::remembered(*connection()); }
  // The stored value of a key of "userData", as it lies in the file.
  std::optional<std::string> rawStored(const std::string& key) const {
    std::optional<std::string> value;
    connection()->readWithBlock(
        [&](store::ReadTransaction& t) { value = t.objectForKey(key, foundation::UserStore::kCollection); });
    return value;
  }

  // A fresh account name of 11 digits for this test (the backend serves the whole suite).
  static std::string freshName() {
    static int counter = 0;
    std::string digits = std::to_string(++counter + 1000);
    return "1590000" + digits.substr(digits.size() - 4);
  }

  static inline std::unique_ptr<demo::DemoBackend> backend;
  std::shared_ptr<DescriptionViewModel> viewModel;
  std::shared_ptr<foundation::AppDelegate> delegate;
  std::shared_ptr<ui::ViewController> root;
  std::shared_ptr<ui::NavigationController> navigation;
  std::shared_ptr<ui::Window> window;
};

}  // namespace membertest
