#include "member/pay/PayRegistration.h"

#include "foundation/WeChatLoginHandling.h"
#include "member/pay/PayHelper.h"
#include "shell/bridge/ScreenRegistry.h"

namespace member {

void registerPay() {
  auto& registry = shell::ScreenRegistry::shared();
  registry.setWXPayEntry([](const nlohmann::json& order) { PayHelper::WXPayWithDic(order); });
  registry.setALiPayEntry([](const nlohmann::json& order) { PayHelper::ALiPayWithDic(order); });
  foundation::WeChatLoginHandling handlers;
  handlers.getWXUserInfo = [](const std::string& code) { PayHelper::getWXUserInfo(code); };
  foundation::WeChatLoginHandling::install(std::move(handlers));
}

}  // namespace member
