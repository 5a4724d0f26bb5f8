#pragma once
// The payments a page asks for through the bridge: WeChat Pay (unified order signed on the
// device, then the WeChat client's pay request) and Alipay (order string signed with the
// merchant's RSA key, then the wallet). Also the WeChat login user-info exchange.
#include <string>

#include <nlohmann/json.hpp>

namespace member {

class PayHelper {
 public:
  // Notification posted with the WeChat user's "nickname", "openid" and "headimgurl".
  static constexpr const char* kUserLoginNotification = "userlogin_notification";
  // The URL scheme the wallet returns to.
  static constexpr const char* kAlipayScheme = "qdkftest";

  // Runs on the calling (main) thread and waits for the unified order (5 s at most).
  static void WXPayWithDic(const nlohmann::json& dic);
  static void ALiPayWithDic(const nlohmann::json& dic);

  // Exchanges an authorisation code for a token on a global queue, then the profile.
  static void getWXUserInfo(const std::string& code);
  static void getUserInfoWithToken(const std::string& accessToken, const std::string& openid);

  // The order's price as Alipay's total fee: text or number, two decimals; 0.00 when it
  // does not read as a decimal number.
  static std::string totalFee(const nlohmann::json& price);
};

}  // namespace member
