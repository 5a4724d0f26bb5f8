/*
 * Checks how the share manager sets up the shared share and QQ clients, and how its sheet behaves
 * once registered with the shell. Constructing a ShareManager builds its platform list from the QQ
 * client's flags and fills the share client's QQ, WeChat and app keys from the description or the
 * shared config. registerWithShell makes the shell's screen registry and the open-URL handler go
 * through the manager. After that, presentShare and presentInController show a sheet that the
 * share client records and that taps or dismissSheet close. The clients, the registry and the
 * share handling are process-wide, so the fixture resets all four before and after each test.
 */
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/ShareHandling.h"
#include "member/share/ShareManager.h"
#include "member/share/ShareSheetView.h"
#include "platform/services/QQClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewQuery.h"
#include "platform/ui/Window.h"
#include "shell/bridge/ScreenRegistry.h"
#include "shell/conveniences/ShellTestFixture.h"

namespace {

using member::ShareManager;

class ShareManagerTest : public shelltest::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    services::ShareClient::shared().reset();
    services::QQClient::shared().reset();
    shell::ScreenRegistry::shared().reset();
    foundation::ShareHandling::resetToDefaults();
  }
  void TearDown() override {
    services::ShareClient::shared().reset();
    services::QQClient::shared().reset();
    shell::ScreenRegistry::shared().reset();
    foundation::ShareHandling::resetToDefaults();
    ShellTest::TearDown();
  }
};

// Of the four flag combinations, only installed and supported together put "qq" first.
TEST_F(ShareManagerTest, QQComesFirstOnlyWhenInstalledAndSupported) {
  struct Case {
    bool installed, supported;
    std::vector<std::string> platforms;
  };
  // Without QQ the list is these four in this order; with QQ it is prepended to them.
  const std::vector<std::string> base = {"wxsession", "wxtimeline", "email", "sms"};
  const std::vector<Case> cases = {
      {false, false, base},
      {true, false, base},
      {false, true, base},
      {true, true, {"qq", "wxsession", "wxtimeline", "email", "sms"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.installed) + "/" + std::to_string(c.supported));
    services::QQClient::shared().setQQInstalled(c.installed);
    services::QQClient::shared().setQQSupportApi(c.supported);
    // Each case builds a fresh manager after setting the flags.
    ShareManager manager;
    EXPECT_EQ(manager.platForms(), c.platforms);
  }
}

TEST_F(ShareManagerTest, QQKeysComeAsOnePairFromTheDescriptionOrTheConfiguration) {
  const auto& config = foundation::Config::sharedConfig();
  // The fallback rows expect the config's keys, which must be non-empty to tell a fallback apart
  // from no value.
  ASSERT_FALSE(config.qqAppID().empty());
  ASSERT_FALSE(config.qqAppKEY().empty());
  struct Case {
    const char* name;
    nlohmann::json description;
    std::string id, key;
  };
  // A numeric id becomes text (333 gives "333"). A row that lacks or blanks either half falls back
  // to both config values, so 222 is never paired with the config key.
  const std::vector<Case> cases = {
      {"both in the description", {{"qqappid", "222"}, {"qqappkey", "descKey"}}, "222", "descKey"},
      {"a numeric id", {{"qqappid", 333}, {"qqappkey", "k3"}}, "333", "k3"},
      {"empty key", {{"qqappid", "222"}, {"qqappkey", ""}}, config.qqAppID(), config.qqAppKEY()},
      {"no key", {{"qqappid", "222"}}, config.qqAppID(), config.qqAppKEY()},
      {"no id", {{"qqappkey", "descKey"}}, config.qqAppID(), config.qqAppKEY()},
      {"no description", nullptr, config.qqAppID(), config.qqAppKEY()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.description.is_null())
      dropDescription();
    else
      describe(c.description);
    ShareManager manager;
    EXPECT_EQ(services::ShareClient::shared().qqAppId(), c.id);
    EXPECT_EQ(services::ShareClient::shared().qqAppKey(), c.key);
  }
}

// The manager sets the client's app key to the analytics key even though the client held the share
// key. WeChat id and secret come from the config, and the description's wxpayappid is not used.
TEST_F(ShareManagerTest, RegistersTheSecondApplicationKeyAndWeChatFromTheConfiguration) {
  services::ShareClient::shared().setAppKey(foundation::BuildSettings::shareAppKey());
  describe({{"qqappid", "222"}, {"qqappkey", "descKey"}, {"wxpayappid", "wxFromDescription"}});
  ShareManager manager;
  auto& client = services::ShareClient::shared();
  EXPECT_EQ(client.appKey(), foundation::BuildSettings::analyticsAppKey());
  EXPECT_NE(client.appKey(), foundation::BuildSettings::shareAppKey());
  EXPECT_EQ(client.wxAppId(), foundation::Config::sharedConfig().wxAppID());
  EXPECT_EQ(client.wxAppSecret(), foundation::Config::sharedConfig().wxAppSecret());
}

TEST_F(ShareManagerTest, TheSheetThroughTheShellShowsTextImageAndPlatformsOverTheController) {
  ShareManager::registerWithShell();
  auto page = std::make_shared<ui::ViewController>();
  page->setTitle("商品");
  // presentShare returns whether a sheet showed. The recorded sheet keeps the text, whether an
  // image was given, the shared manager's platforms, and the controller as its kind plus its
  // quoted title.
  ASSERT_TRUE(shell::ScreenRegistry::shared().presentShare(*page, "好产品  http://x/1", nullptr));
  auto sheet = services::ShareClient::shared().showingSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text, "好产品  http://x/1");
  EXPECT_FALSE(sheet->hasImage);
  EXPECT_EQ(sheet->platforms, ShareManager::shareInstance().platForms());
  EXPECT_EQ(sheet->controller, page->kind() + " \"商品\"");

  // A second present adds a sheet to the client's history, so two are recorded; dismissSheet then
  // leaves none showing.
  ShareManager::presentInController(*page, "带图", ui::Image::solid(ui::Color::whiteColor(), {4, 4}));
  EXPECT_TRUE(services::ShareClient::shared().showingSheet()->hasImage);
  EXPECT_EQ(services::ShareClient::shared().sheets().size(), 2u);
  services::ShareClient::shared().dismissSheet();
  EXPECT_FALSE(services::ShareClient::shared().showingSheet());
}

// Two presents in a row still leave one sheet view in the window. While it shows, the driver
// refuses a tap on the button beneath and reports why; once the sheet is dismissed the same tap
// succeeds.
TEST_F(ShareManagerTest, TheSheetCoversTheKeyWindowAndTakesEveryTouchUntilClosed) {
  ShareManager::registerWithShell();
  auto page = std::make_shared<ui::ViewController>();
  auto back = ui::Button::create(ui::Button::Type::System, ui::Rect(0, 20, 60, 44));
  back->setName("backButton");
  int taps = 0;
  back->addTarget(ui::ControlEventTouchUpInside, [&taps](ui::Control&) { ++taps; });
  page->view()->addSubview(back);
  auto window = ui::Window::create();
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  auto sheets = [&] {
    int n = 0;
    // Counts only direct subviews of the window that are ShareSheetView.
    for (const auto& v : window->subviews()) n += dynamic_cast<member::ShareSheetView*>(v.get()) != nullptr;
    return n;
  };

  ShareManager::presentInController(*page, "好产品", nullptr);
  ShareManager::presentInController(*page, "又一次", nullptr);
  EXPECT_EQ(sheets(), 1);
  EXPECT_FALSE(ui::Driver::tap(*back));
  EXPECT_EQ(ui::Driver::lastRefusal(), "refused: #backButton is covered by a ShareSheet #shareSheet");
  EXPECT_EQ(taps, 0);

  services::ShareClient::shared().dismissSheet();
  EXPECT_EQ(sheets(), 0);
  EXPECT_TRUE(ui::Driver::tap(*back)) << ui::Driver::lastRefusal();
  EXPECT_EQ(taps, 1);
}

// While the sheet shows, each offered platform is an overlay control with a positive number, and
// the covered back button gets 0. Tapping wxsession records one share with the sheet's text and
// image, closes the sheet and gives the back button a positive number again.
TEST_F(ShareManagerTest, APlatformOfTheSheetIsChosenByATapAndTheShareIsRecorded) {
  ShareManager::registerWithShell();
  auto page = std::make_shared<ui::ViewController>();
  auto back = ui::Button::create(ui::Button::Type::System, ui::Rect(0, 20, 60, 44));
  back->setTitle("返回");
  page->view()->addSubview(back);
  auto window = ui::Window::create();
  window->setRootViewController(page);
  window->makeKeyAndVisible();
  auto& client = services::ShareClient::shared();

  ShareManager::presentInController(*page, "好产品  http://x/1", ui::Image::solid(ui::Color::whiteColor(), {4, 4}));
  ui::ViewQuery query(window);
  // Every platform the sheet offers can be touched; what lies under the sheet cannot.
  const auto offered = client.showingSheet()->platforms;
  ASSERT_FALSE(offered.empty());
  for (const auto& platform : offered) {
    const auto* button = query.find(platform);
    ASSERT_TRUE(button) << platform << "\n" << query.describe();
    EXPECT_GT(button->number, 0) << platform;
    EXPECT_EQ(button->layer, ui::ViewQuery::Layer::Overlay) << platform;
  }
  ASSERT_TRUE(query.find("返回"));
  EXPECT_EQ(query.find("返回")->number, 0) << query.describe();

  ASSERT_TRUE(ui::ViewQuery::tap(*query.find("wxsession"))) << ui::Driver::lastRefusal();
  ASSERT_EQ(client.shares().size(), 1u);
  EXPECT_EQ(client.shares()[0].platform, "wxsession");
  EXPECT_EQ(client.shares()[0].text, "好产品  http://x/1");
  EXPECT_TRUE(client.shares()[0].hasImage);
  EXPECT_FALSE(client.showingSheet());
  EXPECT_EQ(ui::ViewQuery(window).find("wxsession"), nullptr);
  EXPECT_GT(ui::ViewQuery(window).find("返回")->number, 0);

  // "取消" closes the sheet and shares nothing; the client takes no platform the sheet does
  // not offer, nor one when no sheet shows.
  ShareManager::presentInController(*page, "又一次", nullptr);
  // The share count stays at 1 below, so neither refused choice nor the cancel recorded a share.
  EXPECT_FALSE(client.choosePlatform("weibo"));
  ASSERT_TRUE(ui::ViewQuery::tap(*ui::ViewQuery(window).find(member::ShareSheetView::kCancelTitle)));
  EXPECT_FALSE(client.showingSheet());
  EXPECT_FALSE(client.choosePlatform("wxtimeline"));
  EXPECT_EQ(client.shares().size(), 1u);
}

TEST_F(ShareManagerTest, OpenedURLsAnswerWhatTheShareClientAnswers) {
  ShareManager::registerWithShell();
  // This is the handler registerWithShell installed; it returns the client's answer, false before
  // any answer is set, and the client logs every URL asked, three here.
  auto& handleOpenURL = foundation::ShareHandling::current().handleOpenURL;
  EXPECT_FALSE(handleOpenURL("wx0123://oauth?code=1"));
  services::ShareClient::shared().setURLAnswer([](const std::string& url) { return url.rfind("tencent", 0) == 0; });
  EXPECT_TRUE(handleOpenURL("tencent1104000001://qzapp"));
  EXPECT_FALSE(handleOpenURL("other://x"));
  EXPECT_EQ(services::ShareClient::shared().handledURLs().size(), 3u);
}

// Eight threads fetch shareInstance at once; each must get the same address as a later call, so
// concurrent first use makes one manager.
TEST_F(ShareManagerTest, OneManagerForEveryCaller) {
  std::vector<ShareManager*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &ShareManager::shareInstance(); });
  for (auto& t : threads) t.join();
  for (auto* manager : seen) EXPECT_EQ(manager, &ShareManager::shareInstance());
}

}  // namespace
