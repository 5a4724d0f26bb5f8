/*
 * Implements a process-wide payment client that records every order and answers it in one of two
 * ways. With a merchant key set, payOrder checks the order's signature and posts the answer
 * itself. Without a key, the callback is queued and finishPayment answers queued callbacks in
 * order. Return URLs are recorded and turned into a result object at once. One mutex guards the
 * key and all records, and each call is also written to the shared call log.
 */
#include "platform/services/AlipayClient.h"

#include "platform/base/MainLoop.h"
#include "platform/base/Url.h"
#include "platform/crypto/Crypto.h"
#include "platform/crypto/Rsa.h"
#include "platform/services/CallLog.h"
#include "platform/services/ShareClient.h"

namespace services {

AlipayClient& AlipayClient::shared() {
  static AlipayClient client;
  return client;
}

void AlipayClient::setMerchantPublicKey(std::string publicKeyPem) {
  std::lock_guard<std::mutex> lock(mutex_);
  publicKeyPem_ = std::move(publicKeyPem);
}

bool AlipayClient::verifyOrderString(const std::string& orderString, const std::string& publicKeyPem) {
  static const std::string kSign = "&sign=\"";
  static const std::string kTail = "\"&sign_type=\"RSA\"";
  // The signature comes from the last "&sign=\"" marker, and the string must end with the fixed
  // tail. For example, a=1&sign="XYZ"&sign_type="RSA" is 30 characters: at is 3, the signature XYZ
  // starts at offset 10 with length 30-17-3-7 = 3, and the signed text is a=1.
  const auto at = orderString.rfind(kSign);
  // The size check keeps the length computed below from going negative when the tail would overlap
  // the marker.
  if (at == std::string::npos || orderString.size() < at + kSign.size() + kTail.size() ||
      orderString.compare(orderString.size() - kTail.size(), kTail.size(), kTail) != 0)
    return false;
  const std::string escaped =
      orderString.substr(at + kSign.size(), orderString.size() - kTail.size() - at - kSign.size());
  // The signature is percent-unescaped before Base64 decoding, and a decode failure counts as not
  // verified.
  auto signature = crypto::base64Decode(base::url::percentUnescape(escaped));
  if (!signature) return false;
  return crypto::rsaSha1Verify(publicKeyPem, orderString.substr(0, at), *signature);
}

void AlipayClient::payOrder(const std::string& orderString, const std::string& scheme, ResultCallback callback) {
  std::string key;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    key = publicKeyPem_;
  }
  // Without a key, the order is recorded unverified with a null result, and its callback waits in
  // arrival order for finishPayment.
  if (key.empty()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      orders_.push_back({orderString, scheme, std::nullopt, nullptr});
      waiting_.push_back(std::move(callback));
    }
    CallLog::shared().record("alipay.payOrder " + scheme);
    return;
  }
  const bool verified = verifyOrderString(orderString, key);
  // A verified order answers success with the order string plus &success="true". A refused one
  // answers the failed status with a memo and an empty result.
  nlohmann::json result{{"resultStatus", verified ? kResultSuccess : kResultFailed},
                        {"memo", verified ? "" : "签名验证失败"},
                        {"result", verified ? orderString + "&success=\"true\"" : ""}};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    orders_.push_back({orderString, scheme, verified, result});
  }
  CallLog::shared().record("alipay.payOrder " + scheme + (verified ? " signature verified" : " signature refused"));
  // The wallet answers later, never inside the call that hands it the order.
  base::async([callback = std::move(callback), result] {
    if (callback) callback(result);
  });
}

std::vector<AlipayClient::Order> AlipayClient::orders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orders_;
}

bool AlipayClient::finishPayment(const nlohmann::json& result) {
  ResultCallback callback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Callbacks are answered first in, first out, and the callback runs only after the lock is
    // released.
    if (waiting_.empty()) return false;
    callback = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
  }
  if (callback) callback(result);
  return true;
}

void AlipayClient::processOrderWithPaymentResult(const std::string& url, ResultCallback callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    processed_.push_back(url);
  }
  // Only the scheme and host go to the log.
  CallLog::shared().record("alipay.processOrderWithPaymentResult " + urlForLog(url));
  nlohmann::json result = nlohmann::json::object();
  // Each query item becomes a string field. A repeated key keeps its last value, and a URL without
  // a query gives an empty object.
  for (const auto& [key, value] : base::url::queryItems(url)) result[key] = value;
  if (callback) callback(result);
}

std::vector<std::string> AlipayClient::processedURLs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return processed_;
}

void AlipayClient::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Clearing the key makes later orders wait for finishPayment again.
  publicKeyPem_.clear();
  orders_.clear();
  waiting_.clear();
  processed_.clear();
}

}  // namespace services
