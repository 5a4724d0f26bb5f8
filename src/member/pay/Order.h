#pragma once
// An Alipay order: every field text, each set or not; its description is the order string
// that is signed and handed to the wallet.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace member {

class Order {
 public:
  using Text = std::optional<std::string>;

  Text partner, seller, tradeNO, productName, productDescription, amount, notifyURL, service, paymentType,
      inputCharset, itBPay, showUrl, rsaDate, appID;

  // Extra fields in their own order; nothing in the client fills them.
  const std::vector<std::pair<std::string, std::string>>& extraParams() const { return extraParams_; }
  void addExtraParam(std::string key, std::string value) { extraParams_.emplace_back(std::move(key), std::move(value)); }

  // partner="…"&seller_id="…"&…: every set field in the fixed order, values unescaped.
  std::string description() const;

 private:
  std::vector<std::pair<std::string, std::string>> extraParams_;
};

}  // namespace member
