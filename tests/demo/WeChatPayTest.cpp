// The merchant pay service's unified order as the demo serves it.
#include <gtest/gtest.h>

#include "demo/DemoTestFixture.h"
#include "demo/src/WeChatPayDesk.h"
#include "platform/crypto/Crypto.h"

namespace demotest {
namespace {

using WeChatPayTest = DemoBackendTest;
using demo::WeChatPayDesk;

WeChatPayDesk::Fields order(const nlohmann::json& description) {
  return {{"appid", description["wxpayappid"]},
          {"mch_id", description["wxpaymerid"]},
          {"device_info", "APP-001"},
          {"nonce_str", "1234567"},
          {"trade_type", "APP"},
          {"body", "演示产品"},
          {"notify_url", "http://127.0.0.1/pub_v2/pay/notify.v2.php"},
          {"out_trade_no", "1433116800"},
          {"spbill_create_ip", "196.168.1.1"},
          {"total_fee", "1"}};
}

// The client's body: one line per entry, values unescaped, then the signature.
std::string clientXml(const WeChatPayDesk::Fields& fields, const std::string& sign) {
  std::string xml = "<xml>\n";
  for (const auto& [k, v] : fields) xml += "<" + k + ">" + v + "</" + k + ">\n";
  return xml + "<sign>" + sign + "</sign>\n</xml>";
}

TEST_F(WeChatPayTest, SignedOrderGetsASignedPrepayId) {
  auto description = post("index.php?c=data_app&appid=1001");
  std::string key = description["wxpayapikey"];
  auto fields = order(description);
  auto res = client->Post("/pay/unifiedorder", clientXml(fields, WeChatPayDesk::sign(fields, key)),
                          "text/xml");
  ASSERT_TRUE(res);
  auto answer = WeChatPayDesk::parseXml(res->body);
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["return_code"], "SUCCESS");
  EXPECT_EQ((*answer)["result_code"], "SUCCESS");
  EXPECT_FALSE((*answer)["prepay_id"].empty());
  EXPECT_EQ((*answer)["sign"], WeChatPayDesk::sign(*answer, key));

  auto orders = backend->unifiedOrders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].prepayId, (*answer)["prepay_id"]);
  EXPECT_EQ(orders[0].fields.at("body"), "演示产品");
}

TEST_F(WeChatPayTest, RefusedOrders) {
  auto description = post("index.php?c=data_app&appid=1001");
  std::string key = description["wxpayapikey"];
  auto fields = order(description);
  auto unknown = fields;
  unknown["mch_id"] = "999";
  struct Case {
    const char* what;
    std::string body;
    const char* returnCode;
    const char* resultCode;
  };
  auto incomplete = fields;
  incomplete.erase("body");
  const Case cases[] = {
      {"wrong signature", clientXml(fields, WeChatPayDesk::sign(fields, "other")), "FAIL", ""},
      {"lower-case signature", clientXml(fields, "abc"), "FAIL", ""},
      {"unknown merchant", clientXml(unknown, WeChatPayDesk::sign(unknown, key)), "FAIL", ""},
      {"not XML", "<xml><appid>", "FAIL", ""},
      {"missing body", clientXml(incomplete, WeChatPayDesk::sign(incomplete, key)), "SUCCESS", "FAIL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto res = client->Post("/pay/unifiedorder", c.body, "text/xml");
    ASSERT_TRUE(res);
    auto answer = WeChatPayDesk::parseXml(res->body);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["return_code"], c.returnCode);
    EXPECT_EQ((*answer)["result_code"], c.resultCode);
    EXPECT_TRUE((*answer)["prepay_id"].empty());
  }
}

TEST_F(WeChatPayTest, SignatureRule) {
  // Digit runs sort by value, empty values, "sign" and "key" are left out.
  WeChatPayDesk::Fields fields{{"a10", "x"}, {"a2", "y"}, {"b", ""}, {"sign", "s"}, {"key", "k"}};
  std::string expected = crypto::hexUpper(crypto::md5("a2=y&a10=x&key=K"));
  EXPECT_EQ(WeChatPayDesk::sign(fields, "K"), expected);
}

}  // namespace
}  // namespace demotest
