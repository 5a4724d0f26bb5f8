#include "platform/net/Reachability.h"

namespace net {

Reachability& Reachability::shared() {
  static Reachability reachability;
  return reachability;
}

void Reachability::startMonitoring() { monitoring_ = true; }

void Reachability::stopMonitoring() { monitoring_ = false; }

// A headless host has no Wi-Fi radio to report on; a monitor that has not been started knows
// nothing, and the phone's monitor answers "not reachable" in that state too.
bool Reachability::isReachable() const { return false; }

bool Reachability::isReachableViaWiFi() const { return false; }

}  // namespace net
