/*
 * Tests login through the shared ShareClient singleton. Each login answers later through the main
 * loop, not before login returns. For qq and wxsession it answers kSuccess with a built-in demo
 * account unless setLoginAnswer prepared another code and account. An unknown platform answers 0.
 * The singleton is reset before and after every test, so prepared answers and stored accounts do
 * not carry over from one test to the next.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/MainLoop.h"
#include "platform/services/ShareClient.h"
#include "support/TestEnvironment.h"

namespace {

using services::ShareClient;

class ShareClientLoginTest : public testsupport::PortalTest {
 protected:
  void SetUp() override {
    PortalTest::SetUp();
    // Resetting here as well as in TearDown means each test starts from the demo answers, even if
    // state was left on the singleton beforehand.
    ShareClient::shared().reset();
  }
  void TearDown() override {
    ShareClient::shared().reset();
    PortalTest::TearDown();
  }
  // Starts a login and returns the code it answered with (nothing if it never answered).
  std::optional<int> login(const std::string& platform) {
    std::optional<int> code;
    ShareClient::shared().login(platform, true, "LoginScreen", [&](int c) { code = c; });
    // The callback must not have run yet. drain() is then relied on to run the queued main-loop
    // work, so the answer is in code before it is returned.
    EXPECT_FALSE(code) << "answered on the main loop, not before returning";
    drain();
    return code;
  }
};

TEST_F(ShareClientLoginTest, TheDemoAnswersQQAndWeChatWithItsAccount) {
  for (const char* platform : {"qq", "wxsession"}) {
    SCOPED_TRACE(platform);
    EXPECT_FALSE(ShareClient::shared().account(platform));
    EXPECT_EQ(login(platform), ShareClient::kSuccess);
    auto account = ShareClient::shared().account(platform);
    auto demo = ShareClient::demoAccount(platform);
    ASSERT_TRUE(account);
    ASSERT_TRUE(demo);
    EXPECT_EQ(account->userName, demo->userName);
    EXPECT_EQ(account->usid, demo->usid);
    EXPECT_FALSE(account->accessToken.empty());
    EXPECT_FALSE(account->iconURL.empty());
  }
  // The two demo accounts carry different usids, so storing one platform's account does not
  // overwrite the other's.
  EXPECT_NE(ShareClient::shared().account("qq")->usid, ShareClient::shared().account("wxsession")->usid);
  auto requests = ShareClient::shared().loginRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].presentedInController);
  EXPECT_EQ(requests[0].presenter, "LoginScreen");
}

TEST_F(ShareClientLoginTest, APreparedAnswerReplacesTheDemosAndAnUnknownPlatformIsCancelled) {
  ShareClient::shared().setLoginAnswer("qq", 0, std::nullopt);
  EXPECT_EQ(login("qq"), 0);
  EXPECT_FALSE(ShareClient::shared().account("qq")) << "a cancelled login leaves no account";

  ShareClient::shared().setLoginAnswer("wxsession", 200, ShareClient::Account{"名", "uid-1", "tok", "http://i/x.png"});
  EXPECT_EQ(login("wxsession"), 200);
  EXPECT_EQ(ShareClient::shared().account("wxsession")->usid, "uid-1");

  EXPECT_EQ(login("sina"), 0);
  EXPECT_FALSE(ShareClient::shared().account("sina"));

  ShareClient::shared().reset();
  EXPECT_FALSE(ShareClient::shared().account("wxsession"));
  // reset drops both the stored accounts and the prepared answers, so qq falls back to the demo
  // answer.
  EXPECT_EQ(login("qq"), ShareClient::kSuccess) << "reset returns to the demo answers";
}

}  // namespace
