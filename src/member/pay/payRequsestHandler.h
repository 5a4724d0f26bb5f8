#pragma once
// The WeChat merchant service's unified order, made and signed on the device: one handler
// per payment. It signs the order with the merchant API key (MD5), sends it, checks the
// answer and signs the smaller parameter set that the WeChat client pays with.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/base/Log.h"

namespace member {

class payRequsestHandler {
 public:
  using Params = std::map<std::string, std::string>;

  // Path of the unified order below the merchant pay host.
  static constexpr const char* kUnifiedOrderPath = "/pay/unifiedorder";

  // Sets payUrl from the build's merchant pay host, empties the debug text, keeps the ids.
  bool init(const std::string& appid, const std::string& mch_id);
  void setKey(const std::string& key);

  // Steps 1 to 3: the client parameter set (with "sign"), or nothing.
  std::optional<Params> sendPaywithOrder_name(const std::string& orderName, const std::string& orderPrice);
  // Sends the order set and checks the answer: the prepay id, or nothing.
  std::optional<std::string> sendPrepay(const Params& prepayParams);
  // The XML body: every entry (values escaped), then the signature of the raw values.
  std::string genPackage(const Params& packageParams);
  // 32 upper-case hexadecimal digits over the set's sorted "k=v&" pairs and the key.
  std::string createMd5Sign(const Params& dict);

  // A copy of the debug text, which is then emptied.
  std::string getDebugifo();
  std::int64_t getLasterrCode() const { return last_errcode_; }

  const std::string& payUrl() const { return payUrl_; }

  // Ascending by character code, runs of decimal digits by their value ("a2" < "a10").
  static bool numericLess(const std::string& a, const std::string& b);
  // A non-negative decimal integer from OpenSSL's random generator.
  static std::string nonce();
  // The current Unix time in seconds as decimal text (the process clock's wall time).
  static std::string timestamp();

 private:
  // Outside text (the answer, its values, the page's order) as the debug text shows it:
  // bounded, one line, the merchant key and other secrets masked.
  std::string forDebug(const std::string& text) const;

  std::string payUrl_;
  std::string debugInfo_;
  std::string appid_;
  std::string mchid_;
  std::string spkey_;
  // The partner key is a live secret of the log while the handler holds it.
  base::log::LiveSecret spkeySecret_;
  std::int64_t last_errcode_ = 0;
};

}  // namespace member
