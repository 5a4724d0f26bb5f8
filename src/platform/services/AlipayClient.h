#pragma once
// Stand-in for the Alipay client: paying a signed order string with a return URL scheme,
// and processing the wallet's return URL (host "safepay"). The result dictionary of a
// return URL is its query (e.g. "?resultStatus=9000&result=..."); a payment's result is
// given by the program or a test through finishPayment. With the merchant's public key
// set, the client checks each order's RSA signature itself and answers on the main loop:
// "9000" for a signature that verifies, "4000" for one that does not.
#include <functional>
#include <optional>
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
    // Whether its signature verified; nothing while no merchant key is set.
    std::optional<bool> signatureVerified;
    nlohmann::json result;  // the answer given, null until then
  };

  // The result statuses the wallet answers with.
  static constexpr const char* kResultSuccess = "9000";
  static constexpr const char* kResultFailed = "4000";

  static AlipayClient& shared();

  // PEM public key of the merchant whose orders are checked; empty: orders wait for
  // finishPayment.
  void setMerchantPublicKey(std::string publicKeyPem);
  // Whether `orderString` ends in &sign="…"&sign_type="RSA" whose URL-escaped Base64
  // signature verifies (RSA, SHA-1) over the text before "&sign=" under `publicKeyPem`.
  static bool verifyOrderString(const std::string& orderString, const std::string& publicKeyPem);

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
  std::string publicKeyPem_;
  std::vector<Order> orders_;
  std::vector<ResultCallback> waiting_;
  std::vector<std::string> processed_;
};

}  // namespace services
