#include "app/PaymentReport.h"

#include "platform/base/Log.h"
#include "platform/services/AlipayClient.h"
#include "platform/services/WeChatClient.h"
#include "shell/bridge/SchemeProtocolModel.h"

namespace app {

std::string paymentReport() {
  std::string out;
  for (const auto& r : services::WeChatClient::shared().payRequests()) {
    // The signature, which a person checks against the order, is shown whole (escaped).
    out += base::log::shownLine("wechat pay request: appid=" + r.openID + " partnerid=" + r.partnerId +
                                " prepayid=" + r.prepayId + " noncestr=" + r.nonceStr +
                                " timestamp=" + std::to_string(r.timeStamp) + " package=" + r.package) +
           " sign=" + base::log::oneLine(r.sign) + "\n";
  }
  // What the WeChat return set off: the call-back to the pay call-back root.
  if (auto state = shell::SchemeProtocolModel::payCallbackState(); !state.empty())
    out += base::log::shownLine("wechat pay call-back: " + state) + "\n";
  for (const auto& order : services::AlipayClient::shared().orders()) {
    // The whole signed string: a person checks it against the merchant's public key.
    // The order carries page text (product names): masked and one line however it was
    // written. Its RSA signature, which anyone may verify with the merchant's public key, is
    // shown whole (escaped like the rest).
    const std::size_t signature = order.orderString.rfind("&sign=\"");
    const std::string spec = order.orderString.substr(0, signature);
    const std::string signedPart = signature == std::string::npos ? std::string() : order.orderString.substr(signature);
    out += base::log::shownLine("alipay order: " + spec) + base::log::oneLine(signedPart) + "\n";
    std::string line = "  scheme=" + order.scheme + " signature=" +
                       (!order.signatureVerified ? "unchecked" : *order.signatureVerified ? "verified" : "refused");
    if (order.result.is_object()) line += " resultStatus=" + order.result.value("resultStatus", std::string());
    out += base::log::shownLine(line) + "\n";
  }
  return out;
}

}  // namespace app
