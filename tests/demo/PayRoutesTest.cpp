// The demo's stand-ins for the payment services: merchant keys made at start, the unified
// order's answer form, and the WeChat OAuth routes.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"
#include "demo/src/PayRoutes.h"
#include "demo/src/WeChatPayDesk.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"

namespace demotest {
namespace {

using PayRoutesTest = DemoBackendTest;

TEST_F(PayRoutesTest, DescriptionCarriesTheMerchantKeyPairMadeAtStart) {
  auto description = post("index.php?c=data_app&appid=1001");
  const std::string priv = description["privatekey"], pub = description["publickey"];
  EXPECT_EQ(priv, demo::PayRoutes::pemBody(demo::PayRoutes::merchantPrivateKeyPem()));
  EXPECT_EQ(priv.find_first_of("\r\n-"), std::string::npos) << "Base64 without marker lines";
  // The two halves belong together.
  const std::string pem = "-----BEGIN PRIVATE KEY-----\n" + priv + "\n-----END PRIVATE KEY-----\n";
  auto signature = crypto::rsaSha1Sign(pem, "text").signature;
  ASSERT_TRUE(signature);
  EXPECT_TRUE(crypto::rsaSha1Verify("-----BEGIN PUBLIC KEY-----\n" + pub + "\n-----END PUBLIC KEY-----\n", "text",
                                    *signature));

  // No key lives in the source tree's fixtures.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(PORTAL_SOURCE_DIR) + "/demo")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(priv.substr(0, 40)), std::string::npos) << entry.path();
    EXPECT_EQ(text.find("MIIEv"), std::string::npos) << entry.path();
  }
}

TEST_F(PayRoutesTest, UnifiedOrderAnswersInCdata) {
  auto description = post("index.php?c=data_app&appid=1001");
  demo::WeChatPayDesk::Fields order{{"appid", description["wxpayappid"]}, {"mch_id", description["wxpaymerid"]},
                                    {"nonce_str", "1"},  {"trade_type", "APP"},
                                    {"body", "b"},       {"out_trade_no", "2"},
                                    {"total_fee", "1"}};
  order["sign"] = demo::WeChatPayDesk::sign(order, description["wxpayapikey"]);
  auto res = client->Post("/pay/unifiedorder", demo::WeChatPayDesk::toXml(order), "text/xml");
  ASSERT_TRUE(res);
  EXPECT_NE(res->body.find("<return_code><![CDATA[SUCCESS]]></return_code>"), std::string::npos) << res->body;
  EXPECT_NE(res->body.find("<prepay_id><![CDATA[wx"), std::string::npos) << res->body;
  EXPECT_EQ(demo::WeChatPayDesk::toXml({{"a", "x]]>y"}}), "<xml>\n<a><![CDATA[x]]]]><![CDATA[>y]]></a>\n</xml>");
}

TEST_F(PayRoutesTest, OAuthTokenThenProfile) {
  auto token = get("/sns/oauth2/access_token?appid=wx1&secret=s&code=C1&grant_type=authorization_code");
  ASSERT_TRUE(token);
  auto t = nlohmann::json::parse(token->body);
  ASSERT_TRUE(t.contains("access_token")) << token->body;
  const std::string openid = t["openid"];
  auto again = nlohmann::json::parse(
      get("/sns/oauth2/access_token?appid=wx1&secret=s&code=C1&grant_type=authorization_code")->body);
  EXPECT_EQ(again["openid"], openid) << "one user per code";

  auto profile = get("/sns/userinfo?access_token=" + t["access_token"].get<std::string>() + "&openid=" + openid);
  ASSERT_TRUE(profile);
  auto p = nlohmann::json::parse(profile->body);
  EXPECT_EQ(p["openid"], openid);
  EXPECT_EQ(p["nickname"], "微信演示用户");
  EXPECT_EQ(p["headimgurl"], backend->rootURL() + "static/skin/wx_head.png");

  const std::pair<const char*, int> refused[] = {
      {"/sns/oauth2/access_token?appid=wx1&secret=s&code=&grant_type=authorization_code", 40029},
      {"/sns/oauth2/access_token?appid=wx1&secret=s&code=C&grant_type=client_credential", 40029},
      {"/sns/userinfo?access_token=unknown&openid=x", 40001},
  };
  for (const auto& [target, code] : refused) {
    auto res = get(target);
    ASSERT_TRUE(res) << target;
    EXPECT_EQ(nlohmann::json::parse(res->body)["errcode"], code) << target;
  }
  // A token answers only for its own user.
  auto wrongUser = get("/sns/userinfo?access_token=" + t["access_token"].get<std::string>() + "&openid=other");
  EXPECT_EQ(nlohmann::json::parse(wrongUser->body)["errcode"], 40001);
}

}  // namespace
}  // namespace demotest
