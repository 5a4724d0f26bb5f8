#pragma once
// What the payment stand-ins received, for the tree report: each WeChat pay request with all
// its fields, and each Alipay order (its text before the signature, whether the signature
// verified, the result given).
#include <string>

namespace app {

// Empty when no payment reached either stand-in.
std::string paymentReport();

}  // namespace app
