/*
 * Turns a page's order dictionary into a WeChat Pay or Alipay request, and runs the WeChat OAuth
 * exchange that ends in a user-info notification. WXPayWithDic reads the app id, merchant id and
 * API key from the current app-info model, has payRequsestHandler produce the prepay fields and
 * forwards them to the WeChat client. ALiPayWithDic fills an Order from the app info, the
 * dictionary and the build settings, signs its description with RSA and passes the signed string
 * to the Alipay client. getWXUserInfo trades a code for a token on the global queue, then chains
 * into getUserInfoWithToken, whose answer is posted as kUserLoginNotification.
 */
#include "member/pay/PayHelper.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/AppDelegate.h"
#include "foundation/BuildSettings.h"
#include "foundation/Config.h"
#include "foundation/models/AppInfoModel.h"
#include "member/pay/Order.h"
#include "member/pay/RSADataSigner.h"
#include "member/pay/payRequsestHandler.h"
#include "platform/base/JsonText.h"
#include "platform/base/GlobalQueue.h"
#include "platform/base/Log.h"
#include "platform/base/MainLoop.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Url.h"
#include "platform/net/HttpClient.h"
#include "platform/services/AlipayClient.h"
#include "platform/services/WeChatClient.h"
#include "platform/ui/AlertView.h"

namespace member {

namespace {

// Limits on the WeChat API's JSON answers.
constexpr std::size_t kMaxJsonSize = 64 * 1024;
// parseAnswer passes this depth to the parser; any answer larger than kMaxJsonSize is dropped
// before parsing.
constexpr int kMaxJsonDepth = 8;

// A value without text becomes an empty string, so a missing credential fails the emptiness checks
// below.
std::string nonEmptyText(const json::Value& value) { return value.text().value_or(std::string()); }

// Text of an order entry: nothing unless the page sent it as a string.
std::optional<std::string> orderText(const nlohmann::json& dic, const char* key) {
  // The value must be a string: a numeric price such as 12 gives nullopt, and the WeChat Pay order
  // is refused.
  if (!dic.is_object()) return std::nullopt;
  auto it = dic.find(key);
  if (it == dic.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A page value written into the order string: text as it is, a whole number in decimals.
std::optional<std::string> orderValue(const nlohmann::json& dic, const char* key) {
  if (!dic.is_object()) return std::nullopt;
  auto it = dic.find(key);
  if (it == dic.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // An integer 42 becomes "42"; a float such as 4.5 or any other type gives nullopt, which leaves
  // that field out of the order string.
  if (it->is_number_integer()) return it->dump();
  return std::nullopt;
}

// Too large, unparseable and non-object answers all come back as null JSON, which is what the
// callers test with is_null.
nlohmann::json parseAnswer(const std::string& text) {
  if (text.size() > kMaxJsonSize) return nlohmann::json();
  auto object = base::json_text::parse(text, nullptr, kMaxJsonDepth);
  return object && object->is_object() ? std::move(*object) : nlohmann::json();
}

std::string field(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Numbers are written out as JSON text, e.g. 7200 becomes "7200"; any other type reads as empty.
  if (it->is_number()) return it->dump();
  return {};
}

std::string apiRoot() {
  std::string host = foundation::BuildSettings::wechatApiHost();
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace

// Always returns two decimals: the number 3 gives "3.00", the string "12.5 yuan" gives "12.50",
// and "abc", null or a missing price gives "0.00".
std::string PayHelper::totalFee(const nlohmann::json& price) {
  double value = 0;
  if (price.is_number()) {
    value = price.get<double>();
  } else if (price.is_string()) {
    // The leading decimal number of the text, as a number reader takes it; the rest is ignored.
    const std::string text = price.get<std::string>();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    // An exponent is taken only after mantissa digits and only if it has digits of its own: "2e3"
    // reads as 2000, "2e" as 2.
    if (digits > 0 && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      std::size_t j = i + 1;
      if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
      std::size_t expDigits = 0;
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++expDigits;
      if (expDigits > 0) i = j;
    }
    // Text with no digits, such as "-" or ".", leaves the value at 0.
    if (digits > 0) value = std::strtod(text.substr(start, i - start).c_str(), nullptr);
  }
  // Rejecting NaN, infinity and magnitudes above 1e15 keeps the formatted text well within the
  // 64-byte buffer; 1e15 formats to 19 characters.
  if (!std::isfinite(value) || std::fabs(value) > 1e15) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

void PayHelper::WXPayWithDic(const nlohmann::json& dic) {
  auto info = foundation::currentAppInfoModel();
  const std::string appid = info ? nonEmptyText(info->wxpayappid()) : std::string();
  const std::string mchid = info ? nonEmptyText(info->wxpaymerid()) : std::string();
  const std::string key = info ? nonEmptyText(info->wxpayapikey()) : std::string();
  // Without all three credentials nothing is requested; the refusal is only logged.
  if (appid.empty() || mchid.empty() || key.empty()) {
    base::log::error("WeChat Pay refused: the portal description lacks wxpayappid, wxpaymerid or wxpayapikey");
    return;
  }
  const auto name = orderText(dic, "product_name");
  const auto price = orderText(dic, "price");
  if (!name || !price) {
    base::log::error("WeChat Pay refused: the order lacks product_name or price as text");
    return;
  }

  payRequsestHandler req;
  req.init(appid, mchid);
  req.setKey(key);
  // A missing result ends the payment here, after the handler's debug text has been logged.
  auto dict = req.sendPaywithOrder_name(*name, *price);
  base::log::info("{}\n\n", req.getDebugifo());
  if (!dict) return;

  services::WeChatPayRequest request;
  // The request's openID takes the prepay answer's appid value.
  request.openID = (*dict)["appid"];
  request.partnerId = (*dict)["partnerid"];
  request.prepayId = (*dict)["prepayid"];
  request.nonceStr = (*dict)["noncestr"];
  // Parsed as base 10; a missing or non-numeric timestamp becomes 0.
  request.timeStamp = static_cast<std::uint32_t>(std::strtoul((*dict)["timestamp"].c_str(), nullptr, 10));
  request.package = (*dict)["package"];
  request.sign = (*dict)["sign"];
  services::WeChatClient::shared().sendPayReq(request);
}

void PayHelper::ALiPayWithDic(const nlohmann::json& dic) {
  auto info = foundation::currentAppInfoModel();
  const std::string partner = info ? nonEmptyText(info->cooperatorid()) : std::string();
  const std::string seller = info ? nonEmptyText(info->wapaccount()) : std::string();
  const std::string privateKey = info ? nonEmptyText(info->privatekey()) : std::string();
  if (partner.empty() || seller.empty() || privateKey.empty()) {
    ui::AlertView::create("提示", "缺少partner或者seller或者私钥。", std::string("确定"))->show();
    return;
  }
  // The merchant's private key in use: a live secret of the log until another replaces it.
  static base::log::LiveSecret heldPrivateKey;
  heldPrivateKey.set(privateKey);

  Order order;
  order.setPartner(partner);
  order.setSeller(seller);
  order.setTradeNO(orderValue(dic, "trade_no"));
  order.setProductName(orderValue(dic, "product_name"));
  // The product name serves as both subject and body.
  order.setProductDescription(orderValue(dic, "product_name"));
  // A missing price goes to totalFee as null JSON and yields "0.00".
  order.setAmount(totalFee(dic.is_object() && dic.contains("price") ? dic["price"] : nlohmann::json()));
  order.setNotifyURL(foundation::BuildSettings::alipayNotifyUrl());
  order.setService("mobile.securitypay.pay");
  order.setPaymentType("1");
  order.setInputCharset("utf-8");
  order.setItBPay("30m");
  order.setShowUrl(foundation::BuildSettings::alipayShowHost());

  const std::string orderSpec = order.description();
  base::log::info("orderSpec = {}", orderSpec);

  auto signer = CreateRSADataSigner(privateKey);
  auto signedString = signer->signString(orderSpec);
  // If signing fails, no order reaches the wallet and no alert is shown.
  if (!signedString) return;

  // The signature covers exactly orderSpec; sign and sign_type are appended after it.
  const std::string orderString = orderSpec + "&sign=\"" + *signedString + "\"&sign_type=\"RSA\"";
  // The wallet's result is only logged.
  services::AlipayClient::shared().payOrder(orderString, kAlipayScheme, [](const nlohmann::json& resultDic) {
    base::log::info("reslut = {}", resultDic.dump());
  });
}

void PayHelper::getWXUserInfo(const std::string& code) {
  using base::url::percentEscape;
  const auto& config = foundation::Config::sharedConfig();
  // Each query value is percent-escaped, so a code containing & or = cannot split the query.
  const std::string url = apiRoot() + "/sns/oauth2/access_token?appid=" + percentEscape(config.wxAppID()) +
                          "&secret=" + percentEscape(config.wxAppSecret()) + "&code=" + percentEscape(code) +
                          "&grant_type=authorization_code";
  // The request runs on the global queue; getUserInfoWithToken is called from there and queues its
  // own request in turn.
  base::GlobalQueue::shared().async([url] {
    auto data = net::HttpClient::contentsOfURL(url);
    if (!data) return;
    const nlohmann::json dic = parseAnswer(*data);
    // An error answer ({"errcode":…}) carries no token: nothing to ask further.
    if (dic.is_null() || field(dic, "access_token").empty()) return;
    getUserInfoWithToken(field(dic, "access_token"), field(dic, "openid"));
  });
}

void PayHelper::getUserInfoWithToken(const std::string& accessToken, const std::string& openid) {
  using base::url::percentEscape;
  const std::string url =
      apiRoot() + "/sns/userinfo?access_token=" + percentEscape(accessToken) + "&openid=" + percentEscape(openid);
  base::GlobalQueue::shared().async([url] {
    auto data = net::HttpClient::contentsOfURL(url);
    // Parsing and posting happen in the block handed to base::async, not on the global queue.
    base::async([data] {
      if (!data) return;
      const nlohmann::json dic = parseAnswer(*data);
      // An error answer is no user: nothing is announced.
      if (dic.is_null() || field(dic, "openid").empty()) return;
      // Any missing nickname or headimgurl is posted as an empty string; openid is never empty
      // here.
      base::NotificationCenter::defaultCenter().post(
          kUserLoginNotification, {},
          {{"nickname", field(dic, "nickname")}, {"openid", field(dic, "openid")},
           {"headimgurl", field(dic, "headimgurl")}});
    });
  });
}

}  // namespace member
