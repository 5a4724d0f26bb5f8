/*
 * Builds the order string from whichever fields are set, as key="value" pairs: partner first with
 * no leading ampersand, then the thirteen table entries in fixed order, then the extra parameters
 * in insertion order.
 */
#include "member/pay/Order.h"

namespace member {

std::string Order::description() const {
  std::string text;
  // With partner unset, the text begins at the first set table field, e.g. only amount "0.50"
  // gives &total_fee="0.50".
  if (partner_) text += "partner=\"" + *partner_ + "\"";
  const std::pair<const char*, const Text*> fields[] = {
      {"seller_id", &seller_},     {"out_trade_no", &tradeNO_},      {"subject", &productName_},
      {"body", &productDescription_}, {"total_fee", &amount_},       {"notify_url", &notifyURL_},
      {"service", &service_},      {"payment_type", &paymentType_},  {"_input_charset", &inputCharset_},
      {"it_b_pay", &itBPay_},      {"show_url", &showUrl_},          {"sign_date", &rsaDate_},
      {"app_id", &appID_},
  };
  for (const auto& [key, value] : fields)
    if (*value) text += std::string("&") + key + "=\"" + **value + "\"";
  for (const auto& [key, value] : extraParams_) text += "&" + key + "=\"" + value + "\"";
  return text;
}

}  // namespace member
