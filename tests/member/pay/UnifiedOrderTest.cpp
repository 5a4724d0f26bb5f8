// The unified order's exchange and the checks of its answer, against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <httplib.h>

#include "demo/src/WeChatPayDesk.h"
#include "member/pay/PayHelper.h"
#include "member/pay/PayTestFixture.h"
#include "member/pay/WXUtil.h"
#include "member/pay/payRequsestHandler.h"
#include "platform/base/Log.h"
#include "support/TestHttpServer.h"

namespace paytest {
namespace {

using demo::WeChatPayDesk;
using member::payRequsestHandler;

constexpr const char* kKey = "unifiedOrderKey00000000000000001";

// Each text of `parts` appears in `text`, in this order.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const auto& part : parts) {
    auto found = text.find(part, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "missing, or out of order: " << part;
    at = found + part.size();
  }
  return ::testing::AssertionSuccess();
}

class UnifiedOrderTest : public PayTest {
 protected:
  void SetUp() override {
    PayTest::SetUp();
    buildConfig({{"wechatPayHost", server.url("")}, {"wechatNotifyUrl", "http://notify.test/pub_v2/pay/notify.v2.php"}});
  }
  static WeChatPayDesk::Fields answer(const std::string& resultCode) {
    return {{"return_code", "SUCCESS"}, {"return_msg", "OK"},       {"appid", "wx0001"},
            {"mch_id", "10001"},        {"nonce_str", "N1"},        {"result_code", resultCode},
            {"trade_type", "APP"},      {"prepay_id", "wx_prepay_1"}};
  }
  static std::string signedAnswer(WeChatPayDesk::Fields fields) {
    fields["sign"] = WeChatPayDesk::sign(fields, kKey);
    return WeChatPayDesk::toXml(fields);
  }
  testsupport::TestHttpServer server;
};

TEST_F(UnifiedOrderTest, AnswerChecks) {
  auto lowerSigned = answer("SUCCESS");
  std::string upper = WeChatPayDesk::sign(lowerSigned, kKey), lower = upper;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  lowerSigned["sign"] = lower;
  auto withKey = answer("SUCCESS");
  withKey["key"] = "not part of the signature";

  struct Case {
    const char* what;
    std::optional<std::string> body;  // nothing: the server never answers
    std::int64_t errcode;
    bool paid;
    std::vector<std::string> debugInOrder;
    std::vector<std::string> debugAbsent;
  };
  const std::vector<Case> cases = {
      {"no answer (time-out)", std::nullopt, 2, false,
       {"API链接:" + server.url("/pay/unifiedorder") + "\n", "发送的xml:<xml>\\n", "服务器返回：\n\n\n", "接口返回错误！！！\n",
        "获取prepayid失败！\n"},
       {"gen_sign", "获取预支付交易标示成功"}},
      {"return_code FAIL", WeChatPayDesk::toXml({{"return_code", "FAIL"}, {"return_msg", "签名错误"}}), 2, false,
       {"服务器返回：\n<xml>", "接口返回错误！！！\n", "获取prepayid失败！\n"},
       {"gen_sign"}},
      {"lower-case signature", WeChatPayDesk::toXml(lowerSigned), 1, false,
       {"gen_sign=" + upper + "\n   _sign=" + lower + "\n", "服务器返回签名验证错误！！！\n", "获取prepayid失败！\n"},
       {"接口返回错误", "获取预支付交易标示成功"}},
      {"a key element is left out of the signature", signedAnswer(withKey), 0, true,
       {"获取预支付交易标示成功！\n", "第二步签名成功，sign＝"},
       {"获取prepayid失败"}},
      {"result_code FAIL", signedAnswer(answer("FAIL")), 0, false,
       {"服务器返回：\n", "获取prepayid失败！\n"},
       {"接口返回错误", "gen_sign", "获取预支付交易标示成功"}},
      {"success", signedAnswer(answer("SUCCESS")), 0, true,
       {"MD5签名字符串：\nappid=wx0001&body=演示&device_info=APP-001&mch_id=10001&nonce_str=",
        "&notify_url=http://notify.test/pub_v2/pay/notify.v2.php&out_trade_no=",
        "&spbill_create_ip=196.168.1.1&total_fee=1&trade_type=APP&key=***\n\n", "API链接:", "发送的xml:", "服务器返回：\n",
        "MD5签名字符串：\nappid=wx0001&mch_id=10001&nonce_str=N1&prepay_id=wx_prepay_1&result_code=SUCCESS&return_code=SUCCESS",
        "获取预支付交易标示成功！\n", "MD5签名字符串：\nappid=wx0001&noncestr=", "&package=Sign=WXPay&partnerid=10001&prepayid=wx_prepay_1&timestamp=",
        "第二步签名成功，sign＝"},
       {"获取prepayid失败", kKey}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.clearRequests();
    if (c.body) {
      server.reply("POST", "/pay/unifiedorder", 200, "text/xml", *c.body);
    } else {
      server.stall("POST", "/pay/unifiedorder");
    }
    payRequsestHandler handler;
    handler.init("wx0001", "10001");
    handler.setKey(kKey);
    auto set = handler.sendPaywithOrder_name("演示", "1");
    const std::string debug = handler.getDebugifo();
    if (!c.body) server.release();

    EXPECT_EQ(handler.getLasterrCode(), c.errcode);
    EXPECT_EQ(set.has_value(), c.paid);
    EXPECT_TRUE(inOrder(debug, c.debugInOrder)) << debug;
    for (const auto& absent : c.debugAbsent) EXPECT_EQ(debug.find(absent), std::string::npos) << absent << "\n" << debug;
    if (set) {
      const auto& s = *set;
      EXPECT_EQ(s.at("prepayid"), "wx_prepay_1");
      EXPECT_EQ(s.at("package"), "Sign=WXPay");
      EXPECT_EQ(s.at("partnerid"), "10001");
      EXPECT_EQ(s.at("noncestr"), member::WXUtil::md5(s.at("timestamp")));
      EXPECT_EQ(s.at("sign"), WeChatPayDesk::sign(s, kKey));
      EXPECT_TRUE(inOrder(debug, {"第二步签名成功，sign＝" + s.at("sign") + "\n"}));
    }
  }
}

// Seven megabytes of answer with NUL and 0xFF bytes, a terminal escape and a line dressed as
// a log line of its own: the log shows a few kilobytes of it on one line, escaped, with its
// full length.
TEST_F(UnifiedOrderTest, AHugeAnswerIsLoggedCutEscapedAndOnOneLine) {
  std::string body = "<xml><return_code>SUCCESS</return_code><return_msg>";
  body += std::string("a\0\xFF", 3) + "\n12:00:00.000 error forged\r\n\x1B[31m";
  const std::string tail = "</return_msg></xml>";
  body.append(7 * 1024 * 1024 - body.size() - tail.size(), 'x');
  body += tail;
  server.reply("POST", "/pay/unifiedorder", 200, "text/xml", body);
  describe({{"wxpayappid", "wx0001"}, {"wxpaymerid", "10001"}, {"wxpayapikey", kKey}});

  base::log::Capture log;
  member::PayHelper::WXPayWithDic({{"product_name", "演示"}, {"price", "1"}});
  ASSERT_EQ(server.requestCount(), 1u);
  const std::string all = log.joined();
  EXPECT_LT(all.size(), 32u * 1024) << "bounded";
  EXPECT_NE(all.find("... (" + std::to_string(body.size()) + " bytes in all)"), std::string::npos);
  const std::string shown = "<return_msg>a\\x00\\xFF\\n12:00:00.000 error forged\\r\\n\\x1B[31mxxx";
  const auto at = all.find(shown);
  ASSERT_NE(at, std::string::npos) << all.substr(0, 2000);
  // The debug text is one log line: its own line breaks are escaped too.
  EXPECT_EQ(all.rfind("服务器返回：\\n", at),
            at - std::string("服务器返回：\\n<xml><return_code>SUCCESS</return_code>").size())
      << "the answer follows its heading";
  for (char c : {'\0', '\xFF', '\x1B', '\r'}) EXPECT_EQ(all.find(c), std::string::npos) << static_cast<int>(c);
  EXPECT_EQ(all.find("\n12:00"), std::string::npos) << "no forged line";
}

TEST_F(UnifiedOrderTest, RequestFormAndSignature) {
  server.reply("POST", "/pay/unifiedorder", 200, "text/xml", signedAnswer(answer("SUCCESS")));
  payRequsestHandler handler;
  handler.init("wx0001", "10001");
  handler.setKey(kKey);
  ASSERT_TRUE(handler.sendPaywithOrder_name("A&B <c>", "12"));
  auto request = server.lastRequest();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->header("Content-Type"), "text/xml");
  EXPECT_EQ(request->header("charset"), "UTF-8");
  // The body reads back to the raw values, and the signature covers those.
  auto fields = WeChatPayDesk::parseXml(request->body);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->at("body"), "A&B <c>");
  EXPECT_EQ(fields->at("total_fee"), "12");
  EXPECT_EQ(fields->at("spbill_create_ip"), "196.168.1.1");
  EXPECT_EQ(fields->at("device_info"), "APP-001");
  EXPECT_EQ(fields->at("sign"), WeChatPayDesk::sign(*fields, kKey));
  EXPECT_EQ(request->body.find(kKey), std::string::npos);
}

}  // namespace
}  // namespace paytest
