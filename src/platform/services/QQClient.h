#pragma once
// Stand-in for the QQ client interface: whether QQ is installed and supports the interface
// the share sheet needs. Both answers are set by the program and tests (default: no).
#include <atomic>

namespace services {

class QQClient {
 public:
  static QQClient& shared();
  bool isQQInstalled() const { return installed_; }
  bool isQQSupportApi() const { return supportsApi_; }
  void setQQInstalled(bool installed) { installed_ = installed; }
  void setQQSupportApi(bool supports) { supportsApi_ = supports; }
  void reset();

 private:
  std::atomic<bool> installed_{false};
  std::atomic<bool> supportsApi_{false};
};

}  // namespace services
