#include "member/pay/payRequsestHandler.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "foundation/BuildSettings.h"
#include "member/pay/WXUtil.h"
#include "member/pay/XMLHelper.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"

namespace member {

namespace {

constexpr const char* kSuccess = "SUCCESS";
// Shown in the debug text in place of the merchant API key.
constexpr const char* kMaskedKey = "***";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string xmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string valueOf(const payRequsestHandler::Params& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

}  // namespace

bool payRequsestHandler::numericLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      // Leading zeros do not change a run's value.
      std::size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      const std::size_t li = ei - si, lj = ej - sj;
      if (li != lj) return li < lj;
      if (int c = a.compare(si, li, b, sj, lj); c != 0) return c < 0;
      // Same value: the run with fewer leading zeros first, so the order stays total.
      if (ei - i != ej - j) return ei - i < ej - j;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  return a.size() - i < b.size() - j;
}

std::string payRequsestHandler::nonce() {
  std::string bytes = crypto::randomBytes(4);
  std::uint32_t n = 0;
  for (unsigned char c : bytes) n = (n << 8) | c;
  // The same range as the platform's rand(): 0 ... 2^31 - 1.
  return std::to_string(n & 0x7fffffffu);
}

std::string payRequsestHandler::timestamp() {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return std::to_string(seconds.count());
}

bool payRequsestHandler::init(const std::string& appid, const std::string& mch_id) {
  std::string host = foundation::BuildSettings::wechatPayHost();
  while (!host.empty() && host.back() == '/') host.pop_back();
  payUrl_ = host + kUnifiedOrderPath;
  debugInfo_.clear();
  appid_ = appid;
  mchid_ = mch_id;
  return true;
}

void payRequsestHandler::setKey(const std::string& key) {
  spkey_ = key;
  spkeySecret_.set(key);
}

std::string payRequsestHandler::getDebugifo() {
  std::string copy = debugInfo_;
  debugInfo_.clear();
  return copy;
}

std::string payRequsestHandler::forDebug(const std::string& text) const {
  return base::log::outsideText(text, {spkey_});
}

std::string payRequsestHandler::createMd5Sign(const Params& dict) {
  std::vector<std::string> keys;
  keys.reserve(dict.size());
  for (const auto& [key, value] : dict) keys.push_back(key);
  std::sort(keys.begin(), keys.end(), numericLess);
  std::string contentString;
  for (const auto& key : keys) {
    const std::string& value = dict.at(key);
    if (value.empty() || key == "sign" || key == "key") continue;
    contentString += key + "=" + value + "&";
  }
  const std::string md5Sign = WXUtil::md5(contentString + "key=" + spkey_);
  debugInfo_ += "MD5签名字符串：\n" + forDebug(contentString) + "key=" + kMaskedKey + "\n\n";
  return md5Sign;
}

std::string payRequsestHandler::genPackage(const Params& packageParams) {
  const std::string sign = createMd5Sign(packageParams);
  std::string reqPars = "<xml>\n";
  for (const auto& [key, value] : packageParams) reqPars += "<" + key + ">" + xmlEscape(value) + "</" + key + ">\n";
  reqPars += "<sign>" + sign + "</sign>\n</xml>";
  return reqPars;
}

std::optional<std::string> payRequsestHandler::sendPrepay(const Params& prepayParams) {
  const std::string send = genPackage(prepayParams);
  debugInfo_ += "API链接:" + payUrl_ + "\n";
  debugInfo_ += "发送的xml:" + forDebug(send) + "\n";
  const std::string res = WXUtil::httpSend(payUrl_, "POST", send).value_or(std::string());
  debugInfo_ += "服务器返回：\n" + forDebug(res) + "\n\n";

  XMLHelper xml;
  xml.startParse(res);
  const XMLHelper::Dictionary& resParams = xml.getDict();
  if (valueOf(resParams, "return_code") != kSuccess) {
    last_errcode_ = 2;
    debugInfo_ += "接口返回错误！！！\n";
    return std::nullopt;
  }
  const std::string sign = createMd5Sign(resParams);
  const std::string sendSign = valueOf(resParams, "sign");
  if (!crypto::constantTimeEquals(sign, sendSign)) {
    last_errcode_ = 1;
    debugInfo_ += "gen_sign=" + sign + "\n   _sign=" + forDebug(sendSign) + "\n";
    debugInfo_ += "服务器返回签名验证错误！！！\n";
    return std::nullopt;
  }
  if (valueOf(resParams, "result_code") != kSuccess) return std::nullopt;
  const std::string prepayid = valueOf(resParams, "prepay_id");
  if (prepayid.empty()) return std::nullopt;
  debugInfo_ += "获取预支付交易标示成功！\n";
  return prepayid;
}

std::optional<payRequsestHandler::Params> payRequsestHandler::sendPaywithOrder_name(const std::string& orderName,
                                                                                     const std::string& orderPrice) {
  Params packageParams{
      {"appid", appid_},
      {"mch_id", mchid_},
      {"device_info", "APP-001"},
      {"nonce_str", nonce()},
      {"trade_type", "APP"},
      {"body", orderName},
      {"notify_url", foundation::BuildSettings::wechatNotifyUrl()},
      {"out_trade_no", timestamp()},
      {"spbill_create_ip", "196.168.1.1"},
      {"total_fee", orderPrice},
  };
  auto prepayid = sendPrepay(packageParams);
  if (!prepayid) {
    debugInfo_ += "获取prepayid失败！\n";
    return std::nullopt;
  }
  const std::string timeStamp = timestamp();
  Params signParams{
      {"appid", appid_},
      {"noncestr", WXUtil::md5(timeStamp)},
      {"package", "Sign=WXPay"},
      {"partnerid", mchid_},
      {"timestamp", timeStamp},
      {"prepayid", *prepayid},
  };
  const std::string sign = createMd5Sign(signParams);
  signParams["sign"] = sign;
  debugInfo_ += "第二步签名成功，sign＝" + sign + "\n";
  return signParams;
}

}  // namespace member
