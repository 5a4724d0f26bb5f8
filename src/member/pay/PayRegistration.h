#pragma once
// Plugs the payments into the shell (the bridge's "wxpay" and "alipay" targets) and the
// WeChat login user-info exchange into the application delegate.
namespace member {

void registerPay();

}  // namespace member
