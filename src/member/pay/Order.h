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

  const Text& partner() const { return partner_; }
  void setPartner(Text v) { partner_ = std::move(v); }
  const Text& seller() const { return seller_; }
  void setSeller(Text v) { seller_ = std::move(v); }
  const Text& tradeNO() const { return tradeNO_; }
  void setTradeNO(Text v) { tradeNO_ = std::move(v); }
  const Text& productName() const { return productName_; }
  void setProductName(Text v) { productName_ = std::move(v); }
  const Text& productDescription() const { return productDescription_; }
  void setProductDescription(Text v) { productDescription_ = std::move(v); }
  const Text& amount() const { return amount_; }
  void setAmount(Text v) { amount_ = std::move(v); }
  const Text& notifyURL() const { return notifyURL_; }
  void setNotifyURL(Text v) { notifyURL_ = std::move(v); }
  const Text& service() const { return service_; }
  void setService(Text v) { service_ = std::move(v); }
  const Text& paymentType() const { return paymentType_; }
  void setPaymentType(Text v) { paymentType_ = std::move(v); }
  const Text& inputCharset() const { return inputCharset_; }
  void setInputCharset(Text v) { inputCharset_ = std::move(v); }
  const Text& itBPay() const { return itBPay_; }
  void setItBPay(Text v) { itBPay_ = std::move(v); }
  const Text& showUrl() const { return showUrl_; }
  void setShowUrl(Text v) { showUrl_ = std::move(v); }
  const Text& rsaDate() const { return rsaDate_; }
  void setRsaDate(Text v) { rsaDate_ = std::move(v); }
  const Text& appID() const { return appID_; }
  void setAppID(Text v) { appID_ = std::move(v); }

  // Extra fields in their own order; nothing in the client fills them.
  const std::vector<std::pair<std::string, std::string>>& extraParams() const { return extraParams_; }
  void addExtraParam(std::string key, std::string value) { extraParams_.emplace_back(std::move(key), std::move(value)); }

  // partner="…"&seller_id="…"&…: every set field in the fixed order, values unescaped.
  std::string description() const;

 private:
  Text partner_, seller_, tradeNO_, productName_, productDescription_, amount_, notifyURL_, service_, paymentType_, inputCharset_, itBPay_, showUrl_, rsaDate_, appID_;
  std::vector<std::pair<std::string, std::string>> extraParams_;
};

}  // namespace member
