#include <fstream>

#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/PushHandling.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/PropertyList.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/CallLog.h"
#include "platform/services/PushClient.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/Application.h"
#include "support/TestEnvironment.h"

namespace {

using foundation::Config;

class ConfigTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    services::CallLog::shared().clear();
    services::PushClient::shared().reset();
    services::AnalyticsClient::shared().reset();
    foundation::PushHandling::resetToDefaults();
    ui::Appearance::shared().reset();
  }
  void TearDown() override {
    Config::reloadShared();
    PortalTest::TearDown();
  }
  void useAppConfig(const nlohmann::json& dict) {
    auto file = home() / "AppConfig.plist";
    std::ofstream(file) << base::plist::write(dict);
    base::Bundle::main().overrideResource("AppConfig", "plist", file);
  }
};

TEST_F(ConfigTest, EveryValueComesFromTheResourceWithoutACachedEntry) {
  Config config;
  EXPECT_EQ(config.appid(), "1001");
  EXPECT_EQ(config.hostURL(), "http://127.0.0.1:8080/");
  EXPECT_EQ(config.name(), "demoportal");
  EXPECT_EQ(config.xgAccessID(), "2200112233");
  EXPECT_EQ(config.wxAppID(), "wx0123456789abcdef");
  EXPECT_EQ(config.qqAppID(), "1104000001");
  EXPECT_EQ(config.sinaAppKey(), "1234567890");
}

TEST_F(ConfigTest, TheCachedEntryReplacesOnlyTheApplicationIdAndBackendRoot) {
  base::UserDefaults::standard().setObject("configCacheKey", {{"appid", "12"}, {"host", "http://second/"}});
  Config config;
  EXPECT_EQ(config.appid(), "12");
  EXPECT_EQ(config.hostURL(), "http://second/");
  EXPECT_EQ(config.name(), "demoportal");
  EXPECT_EQ(config.xgAccessKey(), "IDEMOPUSHKEY01");
  EXPECT_EQ(config.wxAppSecret(), "0123456789abcdef0123456789abcdef");
}

TEST_F(ConfigTest, CacheConfigIsWhatTheNextLaunchSees) {
  Config first;
  first.setAppid("77");
  first.setHostURL("http://next/");
  first.cacheConfig();
  base::UserDefaults::standard().reload();
  EXPECT_EQ(Config().appid(), "77");

  Config second;
  second.setAppid("78");
  second.cacheConfig();
  Config third;
  EXPECT_EQ(third.appid(), "78");
  EXPECT_EQ(third.hostURL(), "http://next/");
}

// The program names a cached choice when a start fails on it, and can forget it.
TEST_F(ConfigTest, ACachedChoiceIsKnownAsSuchAndCanBeForgotten) {
  EXPECT_FALSE(Config().usesCachedConfig());
  Config chosen;
  chosen.setHostURL("http://second/");
  chosen.cacheConfig();
  EXPECT_TRUE(Config().usesCachedConfig());
  Config::removeCachedConfig();
  base::UserDefaults::standard().reload();
  Config again;
  EXPECT_FALSE(again.usesCachedConfig());
  EXPECT_EQ(again.hostURL(), "http://127.0.0.1:8080/");
}

TEST_F(ConfigTest, MissingOrBrokenResourceLeavesEverythingEmpty) {
  useAppConfig({{"appid", "5"}});
  Config partial;
  EXPECT_EQ(partial.appid(), "5");
  EXPECT_EQ(partial.hostURL(), "");
  EXPECT_TRUE(partial.xgAccessID().is_null());

  auto file = home() / "Broken.plist";
  std::ofstream(file) << "<plist><dict><key>x";
  base::Bundle::main().overrideResource("AppConfig", "plist", file);
  Config broken;
  EXPECT_EQ(broken.appid(), "");
}

TEST_F(ConfigTest, InstallationRunsItsFourStepsInOrder) {
  base::UserDefaults::standard().setObject("configCacheKey", {{"appid", "12"}, {"host", "http://second/"}});
  Config::reloadShared();
  Config::installAllConfig();
  auto& log = services::CallLog::shared();
  int ui = log.indexOf("config.uiConfig"), logger = log.indexOf("config.logConfig");
  int push = log.indexOf("push.startApp"), analytics = log.indexOf("analytics.start");
  ASSERT_GE(ui, 0);
  EXPECT_LT(ui, logger);
  EXPECT_LT(logger, push);
  EXPECT_LT(push, analytics);
  EXPECT_EQ(services::PushClient::shared().accessId(), 2200112233LL);
  EXPECT_EQ(services::AnalyticsClient::shared().channelId(), "12");
  EXPECT_EQ(services::AnalyticsClient::shared().reportPolicy(), 7);
  auto& appearance = ui::Appearance::shared();
  EXPECT_EQ(appearance.statusBarStyle, ui::StatusBarStyle::LightContent);
  EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(base::log::levelColour(base::log::Level::verbose), "\033[34m");
  EXPECT_EQ(base::log::levelColour(base::log::Level::error), "\033[31m");
  EXPECT_EQ(appearance.navigationBar.titleTextColor, ui::Color::whiteColor());
  EXPECT_EQ(appearance.tabBar.selectedImageTintColor, ui::Color::whiteColor());
}

TEST_F(ConfigTest, PushStartsWithAccessIdZeroWhenItIsMissingOrNotANumber) {
  for (const nlohmann::json& dict : {nlohmann::json{{"appid", "1"}},
                                     nlohmann::json{{"push", {{"kXGAccessID", "abc"}, {"kXGAccessKey", "k"}}}}}) {
    services::PushClient::shared().reset();
    useAppConfig(dict);
    Config::reloadShared();
    Config::notificationConfig();
    EXPECT_TRUE(services::PushClient::shared().started());
    EXPECT_EQ(services::PushClient::shared().accessId(), 0);
  }
}

class BuildSettingsTest : public ConfigTest {
 protected:
  void useBuildConfig(const std::string& xml) {
    auto file = home() / "BuildConfig.plist";
    std::ofstream(file) << xml;
    base::Bundle::main().overrideResource("BuildConfig", "plist", file);
  }
};

// A setting of another type once gave way to the demo value without a word; now an integer
// reads as its digits and any other type is an error that names the key.
TEST_F(BuildSettingsTest, SettingsOfAnotherTypeAreReadAsTextOrNamedInAnError) {
  struct Case {
    std::string entries;
    std::string keycodeKey;  // when usable
    std::string problem;     // part of the error otherwise
  };
  const std::vector<Case> cases = {
      {"<key>keycodeKey</key><string>19990101</string>", "19990101", ""},
      {"<key>keycodeKey</key><integer>20991231</integer>", "20991231", ""},
      {"", "20150601", ""},  // not set: the shipped value
      {"<key>keycodeKey</key><real>2.5</real>", "", "\"keycodeKey\" must be text, not a real number"},
      {"<key>keycodeKey</key><true/>", "", "\"keycodeKey\" must be text, not a boolean"},
      // DES takes a key of exactly 8 bytes; another length failed every request's key code.
      {"<key>keycodeKey</key><string>1234567</string>", "", "\"keycodeKey\" must be 8 bytes long (a DES key), not 7"},
      {"<key>keycodeKey</key><integer>123456789</integer>", "",
       "\"keycodeKey\" must be 8 bytes long (a DES key), not 9"},
      {"<key>keycodeKey</key><string></string>", "", "\"keycodeKey\" must be 8 bytes long (a DES key), not 0"},
      {"<key>wechatAppId</key><dict/>", "", "\"wechatAppId\" must be text, not a dictionary"},
      {"<key>payCallbackRoot</key><array/>", "", "\"payCallbackRoot\" must be text, not an array"},
      {"<key>environmentRoots</key><array><integer>1</integer></array>", "",
       "\"environmentRoots\" must be an array of texts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    useBuildConfig("<plist><dict>" + c.entries + "</dict></plist>");
    auto problem = foundation::BuildSettings::problem();
    if (c.problem.empty()) {
      EXPECT_FALSE(problem) << *problem;
      EXPECT_EQ(foundation::BuildSettings::keycodeKey(), c.keycodeKey);
    } else {
      ASSERT_TRUE(problem);
      EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
      if (c.entries.find("keycodeKey") != std::string::npos && c.problem.find("must be text") != std::string::npos) {
        EXPECT_EQ(foundation::BuildSettings::keycodeKey(), "") << "never the shipped value";
      }
    }
  }
}

TEST_F(BuildSettingsTest, AnUnreadableBuildConfigurationIsAnError) {
  std::string deep = "<plist>";
  for (int i = 0; i < 40000; ++i) deep += "<array>";
  for (int i = 0; i < 40000; ++i) deep += "</array>";
  deep += "</plist>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<plist><dict><key>keycodeKey</key>", "cannot be read"},
      {deep, "nests deeper than 512 levels"},
      {"<plist><array/></plist>", "is not a dictionary"},
  };
  for (const auto& [xml, expected] : cases) {
    SCOPED_TRACE(expected);
    useBuildConfig(xml);
    auto problem = foundation::BuildSettings::problem();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find(expected), std::string::npos) << *problem;
    EXPECT_NE(problem->find("BuildConfig.plist"), std::string::npos) << *problem;
  }
}

}  // namespace
