#include "app/PaymentReport.h"

#include "platform/services/AlipayClient.h"
#include "platform/services/WeChatClient.h"
#include "shell/bridge/SchemeProtocolModel.h"

namespace app {

std::string paymentReport() {
  std::string out;
  for (const auto& r : services::WeChatClient::shared().payRequests()) {
    out += "wechat pay request: appid=" + r.openID + " partnerid=" + r.partnerId + " prepayid=" + r.prepayId +
           " noncestr=" + r.nonceStr + " timestamp=" + std::to_string(r.timeStamp) + " package=" + r.package +
           " sign=" + r.sign + "\n";
  }
  // What the WeChat return set off: the call-back to the pay call-back root.
  if (auto state = shell::SchemeProtocolModel::payCallbackState(); !state.empty())
    out += "wechat pay call-back: " + state + "\n";
  for (const auto& order : services::AlipayClient::shared().orders()) {
    // The whole signed string: a person checks it against the merchant's public key.
    out += "alipay order: " + order.orderString + "\n";
    out += "  scheme=" + order.scheme + " signature=" +
           (!order.signatureVerified ? "unchecked" : *order.signatureVerified ? "verified" : "refused");
    if (order.result.is_object()) out += " resultStatus=" + order.result.value("resultStatus", std::string());
    out += "\n";
  }
  return out;
}

}  // namespace app
