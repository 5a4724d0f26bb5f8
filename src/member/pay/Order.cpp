#include "member/pay/Order.h"

namespace member {

std::string Order::description() const {
  std::string discription;
  if (partner) discription += "partner=\"" + *partner + "\"";
  const std::pair<const char*, const Text*> fields[] = {
      {"seller_id", &seller},     {"out_trade_no", &tradeNO},      {"subject", &productName},
      {"body", &productDescription}, {"total_fee", &amount},       {"notify_url", &notifyURL},
      {"service", &service},      {"payment_type", &paymentType},  {"_input_charset", &inputCharset},
      {"it_b_pay", &itBPay},      {"show_url", &showUrl},          {"sign_date", &rsaDate},
      {"app_id", &appID},
  };
  for (const auto& [key, value] : fields)
    if (*value) discription += std::string("&") + key + "=\"" + **value + "\"";
  for (const auto& [key, value] : extraParams_) discription += "&" + key + "=\"" + value + "\"";
  return discription;
}

}  // namespace member
