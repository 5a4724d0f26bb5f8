#include "platform/services/AlipayClient.h"

#include "platform/base/Url.h"
#include "platform/base/Utf8.h"
#include "platform/services/CallLog.h"
#include "platform/services/ShareClient.h"

namespace services {

AlipayClient& AlipayClient::shared() {
  static AlipayClient client;
  return client;
}

void AlipayClient::payOrder(const std::string& orderString, const std::string& scheme, ResultCallback callback) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    orders_.push_back({orderString, scheme});
    waiting_.push_back(std::move(callback));
  }
  CallLog::shared().record("alipay.payOrder " + scheme);
}

std::vector<AlipayClient::Order> AlipayClient::orders() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return orders_;
}

bool AlipayClient::finishPayment(const nlohmann::json& result) {
  ResultCallback callback;
  {
    std::lock_guard<std::mutex> lock(mutex_);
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
  CallLog::shared().record("alipay.processOrderWithPaymentResult " + urlForLog(url));
  nlohmann::json result = nlohmann::json::object();
  // The platform client hands over text, never bytes that are not UTF-8.
  for (const auto& [key, value] : base::url::queryItems(url)) result[base::utf8::repaired(key)] = base::utf8::repaired(value);
  if (callback) callback(result);
}

std::vector<std::string> AlipayClient::processedURLs() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return processed_;
}

void AlipayClient::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  orders_.clear();
  waiting_.clear();
  processed_.clear();
}

}  // namespace services
