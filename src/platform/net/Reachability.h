#pragma once
// Network reachability. The system asks the shared monitor about Wi-Fi without ever starting
// it, so until startMonitoring() runs every answer is "not reachable".
#include <atomic>

namespace net {

class Reachability {
 public:
  static Reachability& shared();
  void startMonitoring();
  void stopMonitoring();
  bool isMonitoring() const { return monitoring_; }
  bool isReachable() const;
  bool isReachableViaWiFi() const;

 private:
  Reachability() = default;
  std::atomic<bool> monitoring_{false};
};

}  // namespace net
