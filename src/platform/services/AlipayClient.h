#pragma once
// Stand-in for the Alipay client: paying a signed order string with a return URL scheme,
// and processing the wallet's return URL (host "safepay"). The result dictionary of a
// return URL is its query (e.g. "?resultStatus=9000&result=..."); a payment's result is
// given by the program or a test through finishPayment.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace services {

class AlipayClient {
 public:
  using ResultCallback = std::function<void(const nlohmann::json& result)>;
  struct Order {
    std::string orderString;
    std::string scheme;
  };

  static AlipayClient& shared();

  void payOrder(const std::string& orderString, const std::string& scheme, ResultCallback callback);
  std::vector<Order> orders() const;
  // Answers the oldest unanswered payment with `result`; false when none is waiting.
  bool finishPayment(const nlohmann::json& result);

  // Calls `callback` at once with the return URL's result dictionary.
  void processOrderWithPaymentResult(const std::string& url, ResultCallback callback);
  std::vector<std::string> processedURLs() const;

  void reset();

 private:
  mutable std::mutex mutex_;
  std::vector<Order> orders_;
  std::vector<ResultCallback> waiting_;
  std::vector<std::string> processed_;
};

}  // namespace services
