// The two payments from a page's order to the stand-ins, against the demo backend.
#include <gtest/gtest.h>

#include "demo/src/PayRoutes.h"
#include "demo/src/WeChatPayDesk.h"
#include "member/pay/Order.h"
#include "member/pay/PayHelper.h"
#include "member/pay/PayRegistration.h"
#include "member/pay/PayTestFixture.h"
#include "member/pay/WXUtil.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "shell/bridge/ScreenRegistry.h"
#include "support/DemoBackends.h"

namespace paytest {
namespace {

using member::PayHelper;

// Starts the demo backend and points the WeChat hosts at it. It loads the description from the
// portal 1001 fixture, adds the demo's merchant keys and describes it, so each test pays against
// the same merchant.
class PayHelperTest : public PayTest {
 protected:
  void SetUp() override {
    PayTest::SetUp();
    backend = testsupport::startDemoBackend();
    std::string root = backend->rootURL();
    // rootURL ends in '/'. Dropping it lets root + "/pub_v2/..." produce a single slash.
    root.pop_back();
    buildConfig({{"wechatPayHost", root}, {"wechatApiHost", root}, {"wechatNotifyUrl", root + "/pub_v2/pay/notify.v2.php"},
                 {"alipayNotifyUrl", "http://notify.test/"}, {"alipayShowHost", "m.pay.test"}});
    std::ifstream in(std::string(PORTAL_SOURCE_DIR) + "/demo/fixtures/portals/1001.json");
    description = nlohmann::json::parse(in)["description"];
    demo::PayRoutes::applyMerchantKeys(description);
    describe(description);
  }
  // Kept so that a test can change values and call describe again.
  nlohmann::json description;
  std::unique_ptr<demo::DemoBackend> backend;
};

TEST_F(PayHelperTest, WeChatPayReachesTheClientWithASignedRequest) {
  base::log::Capture log;
  // The checks run right after this call with no drain, so the unified order and the client
  // request are already recorded when it returns.
  PayHelper::WXPayWithDic({{"product_name", "演示产品"}, {"price", "1"}, {"trade_no", "T1"}});

  auto orders = backend->unifiedOrders();
  ASSERT_EQ(orders.size(), 1u);
  // A non-empty prepayId means the demo backend accepted the order's signature.
  ASSERT_FALSE(orders[0].prepayId.empty()) << "the demo accepted the order's signature";
  EXPECT_EQ(orders[0].fields.at("body"), "演示产品");
  EXPECT_EQ(orders[0].fields.at("total_fee"), "1");

  auto requests = services::WeChatClient::shared().payRequests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.prepayId, orders[0].prepayId);
  EXPECT_EQ(r.openID, description["wxpayappid"]);
  EXPECT_EQ(r.partnerId, description["wxpaymerid"]);
  EXPECT_EQ(r.package, "Sign=WXPay");
  // The nonce is the md5 of the decimal timestamp.
  EXPECT_EQ(r.nonceStr, member::WXUtil::md5(std::to_string(r.timeStamp)));
  // The client's six fields are rebuilt, and the same signing with the api key must reproduce
  // r.sign.
  const demo::WeChatPayDesk::Fields clientSet{{"appid", r.openID},     {"noncestr", r.nonceStr},
                                              {"package", r.package},  {"partnerid", r.partnerId},
                                              {"prepayid", r.prepayId}, {"timestamp", std::to_string(r.timeStamp)}};
  EXPECT_EQ(r.sign, demo::WeChatPayDesk::sign(clientSet, description["wxpayapikey"]));

  EXPECT_TRUE(log.contains("获取预支付交易标示成功")) << log.joined();
  EXPECT_EQ(log.joined().find(description["wxpayapikey"].get<std::string>()), std::string::npos)
      << "the merchant key never reaches the log";
}

TEST_F(PayHelperTest, WeChatPayRefusesIncompleteOrdersAndDescriptions) {
  const nlohmann::json good{{"product_name", "演示产品"}, {"price", "1"}};
  struct Case {
    const char* what;
    const char* dropFromDescription;
    nlohmann::json order;
  };
  // The first three cases each drop one merchant value. The rest are bad orders: a price given as
  // a number, a missing field, or an array instead of an object.
  const Case cases[] = {
      {"no wxpayappid", "wxpayappid", good},
      {"no wxpaymerid", "wxpaymerid", good},
      {"no wxpayapikey", "wxpayapikey", good},
      {"price as a number", nullptr, {{"product_name", "演示产品"}, {"price", 1}}},
      {"no product_name", nullptr, {{"price", "1"}}},
      {"no price", nullptr, {{"product_name", "演示产品"}}},
      {"not an object", nullptr, nlohmann::json::array({"演示产品", "1"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy is changed, so the fixture's description stays whole for the next case.
    auto d = description;
    if (c.dropFromDescription) d.erase(c.dropFromDescription);
    describe(d);
    base::log::Capture log;
    PayHelper::WXPayWithDic(c.order);
    EXPECT_TRUE(log.contains("WeChat Pay refused")) << log.joined();
    EXPECT_TRUE(backend->unifiedOrders().empty()) << "nothing is sent";
    EXPECT_TRUE(services::WeChatClient::shared().payRequests().empty());
  }
}

TEST_F(PayHelperTest, WeChatPayWithAWrongMerchantKeyStopsAtTheService) {
  // With the wrong key, the unified order still reaches the backend but gets no prepay id, so no
  // client request follows.
  description["wxpayapikey"] = "not the merchant key";
  describe(description);
  PayHelper::WXPayWithDic({{"product_name", "演示产品"}, {"price", "1"}});
  ASSERT_EQ(backend->unifiedOrders().size(), 1u);
  EXPECT_TRUE(backend->unifiedOrders()[0].prepayId.empty());
  EXPECT_TRUE(services::WeChatClient::shared().payRequests().empty());
}

TEST_F(PayHelperTest, OrderString) {
  member::Order order;
  order.setPartner("2088");
  order.setSeller("s@x");
  order.setTradeNO("T\"1\"");
  order.setProductName("a & b");
  order.setProductDescription("a & b");
  order.setAmount(PayHelper::totalFee("12.5"));
  order.setNotifyURL("http://n/");
  order.setService("mobile.securitypay.pay");
  order.setPaymentType("1");
  order.setInputCharset("utf-8");
  order.setItBPay("30m");
  order.setShowUrl("m.pay.test");
  // Fields are written as key="value" joined by &, in a fixed order. Values are not escaped, so
  // quotes and & appear as they are.
  EXPECT_EQ(order.description(),
            "partner=\"2088\"&seller_id=\"s@x\"&out_trade_no=\"T\"1\"\"&subject=\"a & b\"&body=\"a & b\""
            "&total_fee=\"12.50\"&notify_url=\"http://n/\"&service=\"mobile.securitypay.pay\"&payment_type=\"1\""
            "&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.pay.test\"");

  member::Order sparse;  // unset fields are left out; an empty one is written
  sparse.setSeller("");
  sparse.setAppID("a");
  sparse.addExtraParam("k", "v");
  // Set fields are written with a leading & and unset ones are skipped. With partner unset, the
  // string starts with &. Extra params come last.
  EXPECT_EQ(sparse.description(), "&seller_id=\"\"&app_id=\"a\"&k=\"v\"");
}

TEST_F(PayHelperTest, TotalFee) {
  // Numbers are rounded to two places (2.345 gives "2.35"). Leading numeric text is read, so "
  // 7.1元" gives "7.10". Non-numbers, empty, null, true, hex, overflow, inf and nan all give
  // "0.00".
  const std::pair<nlohmann::json, const char*> cases[] = {
      {"12.5", "12.50"}, {"0.01", "0.01"}, {"abc", "0.00"},   {"", "0.00"},       {nullptr, "0.00"},
      {3, "3.00"},       {2.345, "2.35"},  {" 7.1元", "7.10"}, {"1e400", "0.00"}, {"inf", "0.00"},
      {"nan", "0.00"},   {"0x10", "0.00"}, {true, "0.00"},
  };
  for (const auto& [price, fee] : cases) EXPECT_EQ(PayHelper::totalFee(price), fee) << price.dump();
}

TEST_F(PayHelperTest, AlipayOrderIsSignedAndVerifiedByTheWallet) {
  // Giving the client the merchant's public key lets it check the order's signature.
  services::AlipayClient::shared().setMerchantPublicKey(demo::PayRoutes::merchantPublicKeyPem());
  base::log::Capture log;
  PayHelper::ALiPayWithDic({{"trade_no", "DEMO2001"}, {"product_name", "演示\"产品\" & 1"}, {"price", "12.5"}});

  auto orders = services::AlipayClient::shared().orders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].scheme, "qdkftest");
  const std::string orderText = "partner=\"" + description["cooperatorid"].get<std::string>() + "\"&seller_id=\"" +
                           description["wapaccount"].get<std::string>() +
                           "\"&out_trade_no=\"DEMO2001\"&subject=\"演示\"产品\" & 1\"&body=\"演示\"产品\" & 1\""
                           "&total_fee=\"12.50\"&notify_url=\"http://notify.test/\"&service=\"mobile.securitypay.pay\""
                           "&payment_type=\"1\"&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"m.pay.test\"";
  // The order text must be followed by &sign=", which is 7 characters; the string ends with the 17
  // characters "&sign_type="RSA".
  ASSERT_EQ(orders[0].orderString.substr(0, orderText.size() + 7), orderText + "&sign=\"");
  EXPECT_EQ(orders[0].orderString.substr(orders[0].orderString.size() - 17), "\"&sign_type=\"RSA\"");
  EXPECT_EQ(orders[0].signatureVerified, true);
  EXPECT_TRUE(log.contains("orderSpec = " + orderText));

  // The wallet's result is logged later, so the test waits for it and then expects status 9000.
  ASSERT_TRUE(runUntil([&] { return log.contains("reslut = "); }));
  EXPECT_TRUE(log.contains("\"resultStatus\":\"9000\"")) << log.joined();

  // The wallet refuses an order changed after signing.
  std::string changed = orders[0].orderString;
  // Changing only the amount makes verification fail, while the untouched string still verifies.
  changed.replace(changed.find("12.50"), 5, "00.01");
  EXPECT_FALSE(services::AlipayClient::verifyOrderString(changed, demo::PayRoutes::merchantPublicKeyPem()));
  EXPECT_TRUE(services::AlipayClient::verifyOrderString(orders[0].orderString, demo::PayRoutes::merchantPublicKeyPem()));
}

TEST_F(PayHelperTest, AlipayWithoutMerchantValuesShowsTheAlert) {
  for (const char* field : {"cooperatorid", "wapaccount", "privatekey"}) {
    SCOPED_TRACE(field);
    // Alerts are reset on each pass, so exactly one alert is expected per blanked field.
    ui::AlertRegistry::shared().reset();
    auto d = description;
    d[field] = "";
    describe(d);
    PayHelper::ALiPayWithDic({{"trade_no", "T"}, {"product_name", "p"}, {"price", "1"}});
    const auto& alerts = ui::AlertRegistry::shared().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "提示");
    EXPECT_EQ(alerts[0]->message(), "缺少partner或者seller或者私钥。");
    ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(services::AlipayClient::shared().orders().empty());
  }
}

TEST_F(PayHelperTest, AlipayWithAnUnusableKeyStopsSilently) {
  // The key text does not read as a private key. The log records the read error, and neither an
  // order nor an alert follows.
  description["privatekey"] = "bm90IGEga2V5";
  describe(description);
  base::log::Capture log;
  PayHelper::ALiPayWithDic({{"trade_no", "T"}, {"product_name", "p"}, {"price", "1"}});
  EXPECT_TRUE(log.contains("rsa_private read error : private key is NULL"));
  EXPECT_TRUE(services::AlipayClient::shared().orders().empty());
  EXPECT_TRUE(ui::AlertRegistry::shared().alerts().empty());
}

TEST_F(PayHelperTest, RegisteredEntriesStartPayments) {
  // registerPay installs the entries the registry calls, and both calls report success.
  member::registerPay();
  services::AlipayClient::shared().setMerchantPublicKey(demo::PayRoutes::merchantPublicKeyPem());
  EXPECT_TRUE(shell::ScreenRegistry::shared().WXPayWithDic({{"product_name", "演示产品"}, {"price", "1"}}));
  EXPECT_TRUE(shell::ScreenRegistry::shared().ALiPayWithDic({{"trade_no", "T"}, {"product_name", "p"}, {"price", "1"}}));
  EXPECT_EQ(services::WeChatClient::shared().payRequests().size(), 1u);
  EXPECT_EQ(services::AlipayClient::shared().orders().size(), 1u);
  // The registry is reset so that later tests do not find these entries.
  shell::ScreenRegistry::shared().reset();
}

TEST_F(PayHelperTest, WeChatUserInfoExchange) {
  std::vector<base::Notification> posted;
  // The observer is registered under `owner` for the life of the test.
  auto owner = std::make_shared<int>(0);
  base::NotificationCenter::defaultCenter().addObserver(owner, PayHelper::kUserLoginNotification, std::nullopt,
                                                        [&](const base::Notification& n) { posted.push_back(n); });
  PayHelper::getWXUserInfo("code-1");
  ASSERT_TRUE(runUntil([&] { return !posted.empty(); }));
  EXPECT_EQ(posted[0].userInfo.at("nickname"), "微信演示用户");
  // The openid must start with "oDemo"; rfind at position 0 tests that prefix.
  EXPECT_EQ(posted[0].userInfo.at("openid").rfind("oDemo", 0), 0u);
  EXPECT_EQ(posted[0].userInfo.at("headimgurl"), backend->rootURL() + "static/skin/wx_head.png");

  // A refused code and an unknown token announce nobody.
  posted.clear();
  PayHelper::getWXUserInfo("");
  PayHelper::getUserInfoWithToken("unknown", "oDemo1");
  // The loop waits until four /sns/ requests have reached the backend and then drains, so any
  // notification would already have arrived.
  ASSERT_TRUE(runUntil([&] {
    int asked = 0;
    for (const auto& r : backend->requests()) asked += r.path.rfind("/sns/", 0) == 0;
    return asked >= 4;  // two of the first exchange, then the refused code and the unknown token
  }));
  EXPECT_TRUE(drain());
  EXPECT_TRUE(posted.empty());
}

}  // namespace
}  // namespace paytest
