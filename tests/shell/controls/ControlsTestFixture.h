#pragma once
// Fixture for the control bars: a demo backend for icons and pages, a portal description with
// a skin, screen doubles in the screen registry, and pages inside navigation controllers.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "demo/src/DemoBackend.h"
#include "support/DemoBackends.h"
#include "foundation/AppHTTPManager.h"
#include "foundation/Config.h"
#include "foundation/models/ControlsBarModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SideMenuContainer.h"
#include "platform/ui/ViewController.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/conveniences/ShellTestFixture.h"
#include "shell/web/UIWebViewController.h"

namespace controlstest {

// A screen double that remembers how it was made.
class ScreenDouble : public ui::ViewController {
 public:
  explicit ScreenDouble(std::string name, bool hasFinishedBlock = false)
      : name(std::move(name)), hasFinishedBlock(hasFinishedBlock) {}
  std::string kind() const override { return name; }
  std::string name;
  bool hasFinishedBlock;
  shell::ScreenRegistry::LoginFinished loginFinished;
  shell::ScreenRegistry::LogoutBlock logoutBlock;
};

class ControlsTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    shell::ScreenRegistry::shared().reset();
    ui::SideMenuContainer::resetSharedInstance();
    backend->clearRequests();
    root = backend->rootURL();
    foundation::Config::sharedConfig().setHostURL(root);
    foundation::AppHTTPManager::resetSharedManager();
    describe({{"name", "演示门户"}, {"res", {{"top_text_color", "#00ff00"}}}});
  }
  void TearDown() override {
    drain();
    shell::ScreenRegistry::shared().reset();
    ui::SideMenuContainer::resetSharedInstance();
    ShellTest::TearDown();
    foundation::AppHTTPManager::resetSharedManager();
  }
  // One backend for the suite keeps it quick.
  static void SetUpTestSuite() { backend = testsupport::startDemoBackend(); }
  static void TearDownTestSuite() { backend.reset(); }

  // Registers search, login, settings and message doubles; each one made is kept in `made`.
  void registerScreens() {
    auto& registry = shell::ScreenRegistry::shared();
    registry.setSearchScreenFactory([this] { return keep(std::make_shared<ScreenDouble>("SearchViewController")); });
    registry.setMessageScreenFactory([this] { return keep(std::make_shared<ScreenDouble>("MessageViewController")); });
    registry.setLoginScreenFactory([this](shell::ScreenRegistry::LoginFinished finished) {
      auto screen = std::make_shared<ScreenDouble>("UserLoginViewController", static_cast<bool>(finished));
      screen->loginFinished = std::move(finished);
      return keep(screen);
    });
    registry.setSettingScreenFactory([this](shell::ScreenRegistry::LogoutBlock logout) {
      auto screen = std::make_shared<ScreenDouble>("SettingViewController", static_cast<bool>(logout));
      screen->logoutBlock = std::move(logout);
      return keep(screen);
    });
  }

  static std::shared_ptr<foundation::ControlsBarModel> bar(const nlohmann::json& object) {
    auto result = foundation::ControlsBarModel::fromJSON(object);
    EXPECT_TRUE(result.ok()) << object.dump();
    return result.value();
  }
  // A button item of a slot with an action.
  static nlohmann::json button(const std::string& index, const nlohmann::json& href, const std::string& text = "",
                               const std::string& icon = "") {
    return {{"index", index}, {"type", 3}, {"text", text}, {"icon", icon}, {"href", href}};
  }
  static nlohmann::json topBar(const std::vector<nlohmann::json>& items) {
    return {{"position", 1}, {"type", 1}, {"node", nlohmann::json(items)}};
  }

  // A page (no request) as the root of a navigation controller, with its view loaded.
  template <typename Page = shell::UIWebViewController>
  std::shared_ptr<Page> rootPage() {
    auto page = std::make_shared<Page>();
    navigation = std::make_shared<ui::NavigationController>(page);
    page->view();
    return page;
  }
  // A page pushed over a root page.
  template <typename Page = shell::UIWebViewController>
  std::shared_ptr<Page> pushedPage() {
    rootPage();
    auto page = std::make_shared<Page>();
    navigation->pushViewController(page, false);
    page->view();
    return page;
  }

  std::string iconURL(const std::string& name = "menu") const { return root + "static/icons/" + name + ".png"; }

  static inline std::unique_ptr<demo::DemoBackend> backend;
  std::string root;
  std::shared_ptr<ui::NavigationController> navigation;
  std::vector<std::shared_ptr<ScreenDouble>> made;

 private:
  std::shared_ptr<ui::ViewController> keep(std::shared_ptr<ScreenDouble> screen) {
    made.push_back(screen);
    return screen;
  }
};

}  // namespace controlstest
